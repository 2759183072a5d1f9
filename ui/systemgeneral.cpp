#include "ui/systemgeneral.h"

#include "core/language.h"
#include "options/optionstore.h"
#include "playback/outputchange.h"
#include "sound/soundlibrary.h"
#include "sound/soundoutput.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace qor {

namespace {

// The output types in the order their number is stored.
const QStringList& typeNames() {
    static const QStringList names = {QStringLiteral("Automatic"),
                                      QStringLiteral("PulseAudio / PipeWire"),
                                      QStringLiteral("ALSA")};
    return names;
}

// The rates offered; the lowest rate start-up knows is left out (too poor to choose).
constexpr int kOfferedRates = 4;

int ratePosition(int rate) {
    const auto* end = output::kMixRates.begin() + kOfferedRates;
    const auto* found = std::find(output::kMixRates.begin(), end, rate);
    return found == end ? -1 : int(found - output::kMixRates.begin());
}

} // namespace

TSystemGeneral::TSystemGeneral(const OptionsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_type(new QComboBox)
    , m_device(new QComboBox)
    , m_rate(new QComboBox) {
    using namespace texts;
    const LanguageFile language;
    for (QComboBox* list : {m_type, m_device})
        list->setItemDelegate(new OutputEntryDelegate(list));
    m_type->addItems(typeNames());
    for (int position = 0; position < kOfferedRates; ++position)
        m_rate->addItem(QString::number(output::kMixRates[std::size_t(position)]) +
                        QStringLiteral(" Hz"));

    auto* box = new QGroupBox(language.text(Options::OutputParams));
    auto* grid = new QGridLayout(box);
    const std::pair<TextKey, QComboBox*> rows[] = {{Options::OutputType, m_type},
                                                   {Options::OutputDriver, m_device},
                                                   {Options::OutputRate, m_rate}};
    int row = 0;
    for (const auto& [key, list] : rows) {
        grid->addWidget(new QLabel(language.text(key)), row++, 0);
        // A device's name can be long: the list takes the page's width, not the name's.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(16);
        grid->addWidget(list, row++, 0);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(box);
    layout->addStretch();

    showLiveState();
    // A change waits in nested loops (the error box, a stream reconnecting), in which the page
    // and its lists may be freed or refilled: it runs from the event loop, with nothing of the
    // list's own below it on the stack. A change queued for a page freed meanwhile is dropped.
    connect(
        m_type, &QComboBox::currentIndexChanged, this,
        [this](int type) { change(OutputSetting::Type, type); }, Qt::QueuedConnection);
    connect(
        m_device, &QComboBox::currentIndexChanged, this,
        [this](int device) { change(OutputSetting::Device, device); }, Qt::QueuedConnection);
    connect(
        m_rate, &QComboBox::currentIndexChanged, this,
        [this](int position) {
            if (position >= 0)
                change(OutputSetting::Rate, output::kMixRates[std::size_t(position)]);
        },
        Qt::QueuedConnection);
}

void TSystemGeneral::showLiveState() {
    const QSignalBlocker typeBlocker(m_type);
    const QSignalBlocker deviceBlocker(m_device);
    const QSignalBlocker rateBlocker(m_rate);
    const SoundLibrary& sound = m_context.sound;
    if (sound.output() >= 0 && sound.output() < m_type->count())
        m_type->setCurrentIndex(sound.output());
    m_device->clear();
    const QStringList devices = sound.driverNames();
    if (!devices.isEmpty()) {
        m_device->addItems(devices);
        // A number past the system's devices plays to its default, the first entry.
        m_device->setCurrentIndex(sound.driver() < devices.size() ? sound.driver() : 0);
    }
    m_rate->setCurrentIndex(ratePosition(sound.mixRate()));
}

void TSystemGeneral::change(OutputSetting setting, int value) {
    if (value < 0)
        return;
    SoundLibrary& sound = m_context.sound;
    // The error and a stream's reconnection wait for the user and the server: this page may
    // be gone when the change returns, the library and the engine never are.
    const QPointer<TSystemGeneral> self(this);
    if (changeOutput(sound, m_context.engine, m_context.mainWindow, setting, value)) {
        switch (setting) {
        case OutputSetting::Type:
            options::store(setting::System::OutputType, sound.output());
            options::store(setting::System::OutputDriver, sound.driver());
            break;
        case OutputSetting::Device:
            options::store(setting::System::OutputDriver, sound.driver());
            break;
        case OutputSetting::Rate:
            options::store(setting::System::OutputRate, ratePosition(sound.mixRate()));
            break;
        }
    }
    if (self)
        showLiveState();
}

} // namespace qor
