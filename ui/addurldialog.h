#pragma once

#include <QDialog>

class QLineEdit;

namespace qor {

// Asks for a stream's address and, optionally, its station's name.
class AddUrlDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddUrlDialog(QWidget* parent = nullptr);

    QString address() const;
    QString stationName() const;
    // The entry to append when the user chose Open with an address; empty otherwise.
    QString entry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_address;
    QLineEdit* m_name;
};

} // namespace qor
