// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/contact_history.h"
#include "core/database/models/contact_model.h"

#include <QFrame>
#include <functional>

class ContactHistoryStore;
class QLabel;
class QVBoxLayout;

// The read-only side panel of one contact: main data, consents, and every message sent to its
// address with whether it was read and whether a link was clicked. 380 wide.
class ContactDetailsPanel : public QFrame
{
    Q_OBJECT
public:
    ContactDetailsPanel(ContactHistoryStore &history, ContactModel contact, std::function<void()> onClose,
                        QWidget *parent = nullptr);

    // Shows another contact; the history is read again only when its id differs.
    void setContact(const ContactModel &contact);
    const ContactModel &contact() const { return m_contact; }
    bool isLoading() const { return m_isLoading; }
    const QList<ContactHistoryEntry> &history() const { return m_history; }
    QWidget *historyView() const { return m_historyBox; }

Q_SIGNALS:
    // The history was read (or failed) and is on screen.
    void historyShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void loadHistory();
    void render();
    void renderHistory();

    ContactHistoryStore &m_store;
    ContactModel m_contact;
    std::function<void()> m_onClose;
    QList<ContactHistoryEntry> m_history;
    bool m_isLoading = true;
    int m_generation = 0;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_historyBox = nullptr;
    QVBoxLayout *m_historyLayout = nullptr;
};
