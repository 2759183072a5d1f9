#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

class TSystemGeneral : public QWidget {
    Q_OBJECT
public:
    explicit TSystemGeneral(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
