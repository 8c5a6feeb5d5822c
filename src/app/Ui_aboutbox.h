#pragma once

#include <QDialog>

class QLabel;
class TYbBackImage;
class TYbUrlLabel;

// The about box: product name, this software's version, the card's versions
// and IMEI. Any click closes it with result 1. The detail mode adds the
// internal versions for one opening.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 380;
    static constexpr int Height = 210;

    // Reads the IMEI and sets every text. The card's versions are read only
    // when `mayAskCard` (mayReadCardVersions() of the main window's state).
    TAboutBox(bool detailMode, bool mayAskCard, QWidget* parent = nullptr);

    bool detailMode() const { return detailMode_; }

    TYbBackImage* YbBackImage_Back;
    QLabel* LogoImage;
    QLabel* Label_ProductName;
    QLabel* Label_PCSoftwareVersionCaption;
    QLabel* Label_PCSoftwareVersion;
    QLabel* Label_PCSoftwareInterVersionCaption;
    QLabel* Label_PCSoftwareInterVersion;
    QLabel* Label_BoardSoftwareVersionCaption;
    QLabel* Label_BoardSoftwareVersion;
    QLabel* Label_BoardSoftwareInterVersionCaption;
    QLabel* Label_BoardSoftwareInterVersion;
    QLabel* Label_HardwareVersionCaption;
    QLabel* Label_HardwareVersion;
    QLabel* Label_IMEI;
    QLabel* Label_IMEINumber;
    QLabel* Label_Copyright;
    TYbUrlLabel* YbUrlLabel_HomePage;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setTexts();
    void readImei();
    void readCardVersions();
    void layoutRows();
    void applySkin();

    bool detailMode_;
};
