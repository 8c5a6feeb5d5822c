#pragma once

// The USSD/STK page of the main window's panel: a column with the USSD and
// toolkit buttons beside a panel that hosts the USSD page.

#include <QRect>
#include <QWidget>

#include <functional>

class TImButton;
class TYbBackImage;
class Tussdfrm;

class TAffixationfrm : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelLeft = 183;
    static constexpr int PanelTop = 10;
    // The column of the USSD and toolkit buttons; the toolkit page has the
    // same, so that the two pages read as one.
    static constexpr QRect UssdButtonPlace{20, 20, 140, 28};
    static constexpr QRect StkButtonPlace{20, 60, 140, 28};

    explicit TAffixationfrm(QWidget* parent = nullptr);

    // The USSD page goes into the panel (the container does not own the
    // dialogue, only the page's place).
    void setUssdPage(Tussdfrm* page);
    void setCaptionSetter(std::function<void(const QString&)> setter) { setCaption_ = std::move(setter); }
    // What the toolkit button opens.
    void setToolkitOpener(std::function<void()> open) { openToolkit_ = std::move(open); }
    // The toolkit page switches both buttons with the card.
    void setButtonsEnabled(bool enabled);

    void FormShow();
    void ussdBTNClick();
    void stkBTNClick();

    Tussdfrm* ussdPage() const { return ussdPage_; }

    TYbBackImage* ImageBK;
    QWidget* AffixationPanel;
    TImButton* ussdBTN;
    TImButton* stkBTN;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QString&)> setCaption_;
    std::function<void()> openToolkit_;
    Tussdfrm* ussdPage_ = nullptr;
};
