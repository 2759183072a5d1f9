#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

// The options page of the display device: where it was found, the search, the font.
class TQORX : public QWidget {
    Q_OBJECT
public:
    explicit TQORX(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
