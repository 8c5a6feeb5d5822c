#pragma once

// The sound settings page: the sound file of each event and whether it is
// muted, kept in the general settings record. The main window reads the
// sound files from the saved file each time it plays one, so an applied
// change counts from the next event on.

#include "config/AllConfigFile.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class TImButton;
class TYbBackImage;

class TSet_soundform : public QWidget {
    Q_OBJECT
public:
    static constexpr int Left = 183;
    static constexpr int Top = 10;
    static constexpr int Width = 567;
    static constexpr int Height = 396;
    // The longest path a record's field keeps, in bytes.
    static constexpr int MaxPathBytes = 999;

    // The rows top to bottom: connect, disconnect, new message, call.
    static constexpr std::array<SoundKind, 4> RowKinds = {SoundKind::Connect, SoundKind::Disconnect,
                                                         SoundKind::NewMessage, SoundKind::IncomingCall};

    // The chosen file's full path, or empty when the dialog was cancelled.
    using FileChooser = std::function<QString()>;

    explicit TSet_soundform(AllConfigFile& settings, QWidget* parent = nullptr);

    void setCaptionSetter(std::function<void(const QString&)> setter) { setCaption_ = std::move(setter); }
    void setCancelHandler(std::function<void()> handler) { cancel_ = std::move(handler); }
    // Test hook: the file dialog.
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    void FormShow();
    void ApplyButtonClick();
    void CancelButtonClick();
    // Browse for row 0..3.
    void BrowseClick(int row);

    QLineEdit* pathEdit(int row) const { return rows_[row].edit; }
    QCheckBox* muteBox(int row) const { return rows_[row].mute; }

    TYbBackImage* BkImage;
    TYbBackImage* TitleImage;
    QLabel* Label_NetConnect;
    QLineEdit* Edit_NetConnect;
    QCheckBox* CheckBox_NetConnect;
    TImButton* BrowerButton1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QCheckBox* CheckBox2;
    TImButton* BrowerButton2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QCheckBox* CheckBox3;
    TImButton* BrowerButton3;
    QLabel* Label4;
    QLineEdit* Edit4;
    QCheckBox* CheckBox4;
    TImButton* BrowerButton4;
    TImButton* ApplyButton;
    TImButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QCheckBox* mute = nullptr;
        TImButton* browse = nullptr;
    };
    void buildControls();
    void applySkin();
    QString chooseFile();

    AllConfigFile& settings_;
    std::array<Row, 4> rows_{};
    std::function<void(const QString&)> setCaption_;
    std::function<void()> cancel_;
    FileChooser chooseFile_;
};
