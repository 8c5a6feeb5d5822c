#pragma once

// What the toolkit page tests share: a host that records what the page asks
// of the main window and, like the main window, hands the library's toolkit
// messages to the page; and records built as the library builds them.

#include "device/MecApi.h"
#include "platform/WindowMessage.h"
#include "services/SatMenuHost.h"
#include "services/Satmenudisplay.h"

#include <QEvent>
#include <QListWidget>
#include <QObject>

#include <cstring>
#include <map>
#include <string>
#include <vector>

class TestHost : public QObject, public SatMenuHost {
public:
    std::vector<std::string> log;
    std::map<unsigned, int> delivered;  // toolkit messages handed to the page, by number
    TSatMenuDisplayForm* page = nullptr;
    bool mainEnabled = true;

    void setMainCaption(const QString& caption) override { log.push_back("caption " + caption.toStdString()); }
    void showUssdPage() override { log.push_back("ussd page"); }
    void setMainWindowEnabled(bool enabled) override
    {
        mainEnabled = enabled;
        log.push_back(enabled ? "main on" : "main off");
    }
    void setContainerButtonsEnabled(bool enabled) override
    {
        log.push_back(enabled ? "container on" : "container off");
    }

protected:
    void customEvent(QEvent* event) override
    {
        auto* m = WindowMessage::from(event);
        if (!m || !page || m->message() < wm::DevStkMainMenu || m->message() > wm::LibraryIgnored3231)
            return;
        ++delivered[m->message()];
        page->StkMessage(m->message(), m->block<MEC_STK_RECORD>());
    }
};

inline MEC_STK_RECORD menuRecord(const std::string& title, const std::vector<std::string>& items, std::uint32_t firstId = 1)
{
    MEC_STK_RECORD r{};
    std::strncpy(r.title, title.c_str(), sizeof r.title - 1);
    r.itemCount = static_cast<std::uint32_t>(items.size());
    for (std::size_t i = 0; i < items.size() && i < 20; ++i) {
        std::strncpy(r.items[i], items[i].c_str(), sizeof r.items[i] - 1);
        r.itemIds[i] = firstId + static_cast<std::uint32_t>(i);
    }
    return r;
}

inline MEC_STK_RECORD textRecord(const std::string& text, std::uint32_t displayKind = 1)
{
    MEC_STK_RECORD r{};
    std::strncpy(r.text, text.c_str(), sizeof r.text - 1);
    r.displayKind = displayKind;
    return r;
}

inline std::vector<std::string> listed(const TSatMenuDisplayForm& page)
{
    std::vector<std::string> out;
    for (int i = 0; i < page.SatMenuDisplayListBox->count(); ++i)
        out.push_back(page.SatMenuDisplayListBox->item(i)->text().toStdString());
    return out;
}
