#pragma once

#include <QList>
#include <vector>

class QWidget;

namespace qor {

// Each visible window of the player keeps its old look for a moment and fades into the new
// skin, rather than flashing from one to the other.
class SkinChangeFade {
public:
    static constexpr int kDurationMs = 180;
    // Snapshots of the windows as they are now; the fade starts when the object goes, after
    // the change.
    explicit SkinChangeFade(const QList<QWidget*>& windows);
    ~SkinChangeFade();
    SkinChangeFade(const SkinChangeFade&) = delete;
    SkinChangeFade& operator=(const SkinChangeFade&) = delete;

private:
    struct Shot;
    std::vector<Shot> m_shots;
};

} // namespace qor
