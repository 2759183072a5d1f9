#pragma once

#include <QString>
#include <cstddef>
#include <vector>

namespace qor {

// What was found for a text, kept by the text's address: copies of a line share one text (a
// loaded list's do), so most repeats are found again without a look at their characters. A
// slot holds the text seen last at its place; a miss only means working the line out anew.
template <typename Value> class SharedTextTable {
public:
    // A short list's table would cost more than it saves: it has none, and finds nothing.
    explicit SharedTextTable(qsizetype entries)
        : m_slots(entries > 4096 ? kSlots : 0) {}

    // The value kept for the line's text when its slot holds that text, else null.
    Value* find(const QString& line) {
        if (m_slots.empty())
            return nullptr;
        Slot& slot = slotOf(line);
        return slot.text == line.constData() && slot.size == line.size() ? &slot.value : nullptr;
    }
    void put(const QString& line, Value value) {
        if (!m_slots.empty())
            slotOf(line) = {line.constData(), line.size(), value};
    }

private:
    static constexpr std::size_t kSlots = 1 << 15;
    struct Slot {
        const QChar* text = nullptr;
        qsizetype size = 0;
        Value value{};
    };
    Slot& slotOf(const QString& line) {
        return m_slots[(quintptr(line.constData()) >> 4) % kSlots];
    }
    std::vector<Slot> m_slots;
};

} // namespace qor
