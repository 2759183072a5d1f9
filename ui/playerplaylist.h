#pragma once

#include "ui/optionscontext.h"

#include <QWidget>

namespace qor {

class TPlayerPlaylist : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerPlaylist(const OptionsContext& context, QWidget* parent = nullptr);
};

} // namespace qor
