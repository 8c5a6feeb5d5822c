#include "sms/NewMsgKind.h"

// Maps a popup kind to its buttons, close delay and ownership; any unknown kind gets the default
// look.
NewMsgLook newMsgLook(int kind)
{
    NewMsgLook look;
    switch (kind) {
    case newmsg::NewMessage:
        look.smsButton = true;
        look.closeAfterMs = 15000;
        look.tellsRelease = true;
        break;
    case newmsg::IncomingCall:
        look.callButtons = true;
        look.closeAfterMs = 60000;
        break;
    case newmsg::LowBattery:
        look.closeAfterMs = 8000;
        look.notice = true;
        break;
    case newmsg::EmptyBattery:
        look.closeAfterMs = 10000;
        look.notice = true;
        break;
    default:
        break;
    }
    // Notices belong to nobody once shown.
    look.freesItself = kind >= newmsg::LowBattery;
    return look;
}
