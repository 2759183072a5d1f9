#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

class TInterfaceLang : public QWidget {
    Q_OBJECT
public:
    explicit TInterfaceLang(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
