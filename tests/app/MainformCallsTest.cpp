// The call pages in the main window, through the real device library on the
// virtual card: the call records behind their button and the missed-call
// indicator.

#include "MainformCardFixture.h"

#include "calls/Ui_crform.h"
#include "widgets/TImButton.h"

#include <QTreeWidget>

namespace {

TEST_F(MainformCard, TheCallRecordsOpenFromTheirButtonAndTheMissedCallIndicator)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
    ASSERT_TRUE(reach(Ready));
    main->Timer_StartTimer();
    ASSERT_NE(main->CrForm, nullptr);
    EXPECT_TRUE(main->CallhisButton->isVisible());

    const QDateTime start = QDateTime::currentDateTime().addSecs(-20);
    main->CrForm->AddCallRecord(mecCall::Missed, start, QStringLiteral("10086"));
    main->CrForm->AddCallRecord(mecCall::Dialled, start, QStringLiteral("10010"));

    main->CallhisButton->click();
    ASSERT_TRUE(main->CrForm->isVisible());
    main->CrForm->ShowKind(mecCall::Dialled);
    EXPECT_EQ(main->Label_Caption->text(), langText("CALLRECORDS_BTN_STR_CRDialedRecord"));

    // A missed call's indicator opens the missed calls, whatever was shown.
    main->ShowMissedCall();
    EXPECT_TRUE(main->ImImage_IncomingCall->isVisible());
    main->ImImage_IncomingCallClick();
    EXPECT_EQ(main->CrForm->kind(), mecCall::Missed);
    ASSERT_EQ(main->CrForm->LvCallRecord->topLevelItemCount(), 1);
    EXPECT_EQ(main->CrForm->LvCallRecord->topLevelItem(0)->text(2), "10086");
    EXPECT_FALSE(main->ImImage_IncomingCall->isVisible()) << "showing the missed calls clears the indicator";
    EXPECT_FALSE(main->Timer_IncomingCall.isActive());

    // Leaving the page gives the title back.
    main->InternetButton->click();
    EXPECT_EQ(main->Label_Caption->text(), langText("Main_Internet_BTN_STR"));
}

}  // namespace
