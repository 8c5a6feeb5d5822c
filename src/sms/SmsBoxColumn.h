#pragma once

// The column of box buttons the message list, the reader and the editor
// share down the left of their pages: inbox, sent, drafts, new message.

class QWidget;
class TImButton;

struct SmsBoxColumn {
    TImButton* receive;
    TImButton* send;
    TImButton* draft;
    TImButton* write;

    // Named btnReceiveBox, btnSendBox, btnDraftBox, btnWriteSms, placed and
    // captioned.
    static SmsBoxColumn make(QWidget* page);
};
