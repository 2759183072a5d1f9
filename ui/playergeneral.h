#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

class TPlayerGeneral : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerGeneral(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
