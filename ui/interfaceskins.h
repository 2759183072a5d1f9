#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

class TInterfaceSkins : public QWidget {
    Q_OBJECT
public:
    explicit TInterfaceSkins(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
