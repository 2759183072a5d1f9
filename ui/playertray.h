#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

class TPlayerTray : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerTray(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
