#pragma once
// "Edition des utilisateurs": the users of the open dossier, by name, with the buttons that add,
// edit and delete one. A user the dossier still names in its rows is deactivated by the database
// instead of deleted; either way the user's login row goes, so the account no longer logs in.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"

#include <vector>

class QListWidget;
class QPushButton;

class TFrKvUserEdit : public TFrBaseFiche {
public:
    explicit TFrKvUserEdit(QWidget *aOwner);

    void CreateFrame() override;
    // Reloads the list, selecting that user (the last one when absent).
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool Getreadonly() override { return false; }

    void btAddUserClick();
    void btEditUserClick();
    void btDelUserClick();
    void ListUsersDblClick();

    QListWidget *ListUsers() const { return FListUsers; }
    QPushButton *Bouton(const QString &AName) const;
    // The uuid of an item (the selected one with -1); empty when none.
    TGUID IdUtilisateur(int AIndex = -1) const;

private:
    void ChargerListe(const TGUID &AId);

    QListWidget *FListUsers = nullptr;
    std::vector<TGUID> FUserIds;
};

class TFoKvUserEdit : public TFoBase {
public:
    explicit TFoKvUserEdit(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvUserEdit *Liste() { return static_cast<TFrKvUserEdit *>(GetFrame()); }
};
