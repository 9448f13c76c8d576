// The window of kx_pino: the access PIN and the installation options.
#pragma once

#include "tool/pino_model.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // installDir: where "kxw.ini" and "moni_s.bmp" live (with or without a trailing '/').
    explicit TForm1(QString installDir, QWidget* parent = nullptr);

    const QString& installDir() const { return installDir_; }
    // False while the settings file could not be read or created: then nothing is written.
    bool settingsLoaded() const { return loaded_; }

    // Reads the settings file (creating or extending it as needed) into the boxes.
    void FormShow();
    // Checks the PIN, writes the PIN file and the options, closes the window.
    void BitBtn1Click();
    // Closes the window without writing anything.
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Shows a message box; tests replace it so that nothing blocks.
    virtual void showMessage(const QString& text);

private:
    kx::pino::PinoOptions optionsFromBoxes() const;
    void setBoxes(const kx::pino::PinoOptions& options);

    QString installDir_;
    bool loaded_ = false;

    QLabel* Label1;
    QLineEdit* Edit1;
    std::array<QCheckBox*, kx::pino::OptionBoxCount> optionBoxes_{};  // CheckBox1..CheckBox6
    QFrame* Panel1;
    QLabel* Label2;
    std::array<QCheckBox*, kx::pino::BrqBoxCount> brqBoxes_{};  // CheckBox7..CheckBox16
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
