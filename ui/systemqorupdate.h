#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

class TSystemQORUpdate : public QWidget {
    Q_OBJECT
public:
    explicit TSystemQORUpdate(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
