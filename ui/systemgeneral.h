#pragma once

#include "ui/indentedentrydelegate.h"
#include "ui/optionscontext.h"

#include <QWidget>

class QComboBox;

namespace qor {

enum class OutputSetting;

// An entry of the output lists: its text a little in from the left edge.
class OutputEntryDelegate : public IndentedEntryDelegate {
    Q_OBJECT
public:
    static constexpr int kTextIndent = 3;
    explicit OutputEntryDelegate(QObject* parent = nullptr)
        : IndentedEntryDelegate(kTextIndent, 0, parent) {}
};

// The sound output: type, device and mixing rate. The lists show what the sound library uses
// now; a change restarts it at once, with the playing track going on where it was, and is
// stored once it works.
class TSystemGeneral : public QWidget {
    Q_OBJECT
public:
    explicit TSystemGeneral(const OptionsContext& context, QWidget* parent = nullptr);

    QComboBox* outputType() const { return m_type; }
    QComboBox* outputDevice() const { return m_device; }
    QComboBox* outputRate() const { return m_rate; }

private:
    // The lists as the library is now, without a change of their own.
    void showLiveState();
    void change(OutputSetting setting, int value);

    OptionsContext m_context;
    QComboBox* m_type;
    QComboBox* m_device;
    QComboBox* m_rate;
};

} // namespace qor
