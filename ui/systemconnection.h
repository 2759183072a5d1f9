#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

class TSystemConnection : public QWidget {
    Q_OBJECT
public:
    explicit TSystemConnection(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
