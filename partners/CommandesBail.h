#pragma once
// The rental commands: the handlers of the catalogue's "location." actions (rental articles,
// tenants, their accounts and payments, rental documents, contracts) and the click handler of the
// main window's "Nouv contrat location" sub-menu, one entry per lease category, whose button
// holds the category's id; any other sender, or an empty id, opens nothing.

class QObject;

class TVelmorMenusLocation {
public:
    TVelmorMenusLocation() = delete;
    // A new contract of the clicked category; an open new contract is brought forward instead.
    static void NouveauContrat(QObject *Sender);
};
