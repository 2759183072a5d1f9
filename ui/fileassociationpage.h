#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

// The options page of the file associations: the types the player opens and their icons.
class TPlayerFileAssociation : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerFileAssociation(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
