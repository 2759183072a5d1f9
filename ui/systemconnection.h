#pragma once

#include "ui/optionscontext.h"

#include <QSpinBox>
#include <QTimer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace qor {

enum class PasswordPlace;

// A spin field whose buttons keep to its range while typing does not: the number typed is
// the value, as it is stored; an empty field counts as the range's minimum.
class TypedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    TypedSpinBox(int minimum, int maximum, int digits, QWidget* parent = nullptr);
    // The number in the field, or the minimum for an empty one.
    int typedValue() const;
    int rangeMinimum() const { return m_minimum; }
    int rangeMaximum() const { return m_maximum; }
    void stepBy(int steps) override;

Q_SIGNALS:
    // Each change of the field, typed or stepped, with its typedValue().
    void typedValueChanged(int value);

protected:
    StepEnabled stepEnabled() const override;
    void fixup(QString& input) const override;

private:
    int m_minimum;
    int m_maximum;
    QString m_toldText;
};

// How network streams are fetched: buffer sizes and a proxy. Each change is stored at once;
// the engine reads the values when it opens a stream. The proxy's password goes to the
// desktop's keyring, or without one to a private file, never to QOR.ini.
class TSystemConnection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBufferMin = 10000;
    static constexpr int kBufferMax = 200000;
    static constexpr int kPercentMin = 1;
    static constexpr int kPercentMax = 99;
    // A typed password is stored when the edit is left, or after this pause in typing: the
    // keyring is not asked on every keystroke.
    static constexpr int kPasswordPauseMs = 800;

    explicit TSystemConnection(const OptionsContext& context, QWidget* parent = nullptr);
    ~TSystemConnection() override;

    TypedSpinBox* bufferSize() const { return m_bufferSize; }
    TypedSpinBox* preBuffer() const { return m_preBuffer; }
    TypedSpinBox* reBuffer() const { return m_reBuffer; }
    // Its check box, in its caption, enables the four edits and their labels.
    QGroupBox* proxy() const { return m_proxy; }
    QLineEdit* server() const { return m_server; }
    QLineEdit* user() const { return m_user; }
    QLineEdit* password() const { return m_password; }
    QLineEdit* port() const { return m_port; }
    // Where the password is kept, when that is a file.
    QLabel* passwordPlace() const { return m_passwordPlace; }
    // Read-only until the password has come from the keyring.
    bool passwordLoaded() const { return m_passwordLoaded; }

private:
    void loadPassword();
    void storePassword();
    void showPasswordPlace(PasswordPlace place, bool hasPassword);

    TypedSpinBox* m_bufferSize;
    TypedSpinBox* m_preBuffer;
    TypedSpinBox* m_reBuffer;
    QGroupBox* m_proxy;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_port;
    QLabel* m_passwordPlace;
    QTimer m_passwordPause;
    bool m_passwordLoaded = false;
    bool m_passwordEdited = false;
    bool m_storingPassword = false;
};

} // namespace qor
