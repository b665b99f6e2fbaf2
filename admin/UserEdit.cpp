/*
 * Shows the users in a list with buttons to add, edit and delete one, and registers the window
 * that hosts it. ChargerListe fills the list widget and a parallel vector of uuids in one pass, so
 * a row number is enough to find the user behind it. The buttons and the double click run their
 * methods through TraiterAction. Adding and editing open the record window modally, then reload
 * the list from the database rather than patching it. Deleting also removes the login row, then
 * selects a neighbouring user.
 */
#include "admin/UserEdit.h"

#include "admin/UserEditGroup.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

TFrKvUserEdit::TFrKvUserEdit(QWidget *aOwner) : TFrBaseFiche(aOwner) {
    setObjectName(QStringLiteral("FrKvUserEdit"));
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->SetDirection(ldHorizontal);
    TLayoutGroup *liste =
        root->AddGroup(QStringLiteral("GrpListe"), QStringLiteral("Liste des utilisateurs"));
    liste->SetAlignHorz(ahClient);
    liste->SetAlignVert(avClient);
    FListUsers = new QListWidget;
    FListUsers->setObjectName(QStringLiteral("ListUsers"));
    TLayoutItem *itm = liste->AddItem(QStringLiteral("itmListUsers"), FListUsers);
    itm->SetShowCaption(false);
    itm->SetAlignHorz(ahClient);
    itm->SetAlignVert(avClient);

    TLayoutGroup *boutons = root->AddGroup(QStringLiteral("GrpBoutons"));
    boutons->SetShowCaption(false);
    boutons->SetShowBorder(false);
    boutons->SetAlignVert(avTop);
    // AName serves twice: as the object name that Bouton() searches for and, with "itm" in front,
    // as the layout item's name, so btAddUser sits in itmbtAddUser.
    auto bouton = [&](const char *AName, const QString &ACaption, const QString &AHint,
                      void (TFrKvUserEdit::*AProc)()) {
        auto *b = new QPushButton(ACaption);
        b->setObjectName(QLatin1String(AName));
        b->setToolTip(AHint);
        b->setAutoDefault(false);
        boutons->AddItem(QStringLiteral("itm") + QLatin1String(AName), b)->SetShowCaption(false);
        // AProc is captured by value because this lambda's parameters are gone by the time a click
        // arrives.
        connect(b, &QPushButton::clicked, this,
                [this, AProc] { TraiterAction([this, AProc] { (this->*AProc)(); }); });
    };
    bouton("btAddUser", QStringLiteral("Ajouter"), QStringLiteral("Ajouter un nouvel utilisateur"),
           &TFrKvUserEdit::btAddUserClick);
    bouton("btDelUser", QStringLiteral("Supprimer"), QStringLiteral("Supprimer l'utilisateur sélectionné"),
           &TFrKvUserEdit::btDelUserClick);
    bouton("btEditUser", QStringLiteral("Modfier"),
           QStringLiteral("Modifier le mot de passe ou les droits d'accés"), &TFrKvUserEdit::btEditUserClick);
    connect(FListUsers, &QListWidget::itemDoubleClicked, this,
            [this] { TraiterAction([this] { ListUsersDblClick(); }); });
}

// Gives null when no button has that object name.
QPushButton *TFrKvUserEdit::Bouton(const QString &AName) const {
    return findChild<QPushButton *>(AName);
}

void TFrKvUserEdit::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    ChargerListe(InfoParams()->Id());
}

void TFrKvUserEdit::Actualiser(const TGUID &AId) {
    ChargerListe(AId);
}

// A negative index means the current row, which is itself -1 when nothing is selected; the range
// test then gives the empty uuid.
TGUID TFrKvUserEdit::IdUtilisateur(int AIndex) const {
    const int i = AIndex < 0 ? FListUsers->currentRow() : AIndex;
    return i >= 0 && i < int(FUserIds.size()) ? FUserIds[size_t(i)] : TGUID();
}

void TFrKvUserEdit::ChargerListe(const TGUID &AId) {
    FListUsers->clear();
    FUserIds.clear();
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select id, nom, username, actif from utilisateurs order by nom"), true);
    q->Execute();
    int choisi = -1;
    for (; !q->Eof(); q->Next()) {
        // A user without a name shows their login name.
        QString texte = q->AsString(1).trimmed().isEmpty() ? q->AsString(2) : q->AsString(1);
        // NULL counts as active.
        if (!q->AsIsNull(3) && !q->AsBoolean(3))
            texte += QStringLiteral(" (inactif)");
        const TGUID id = q->AsUuid(0);
        // The size is read before the push, so it is the row this user is about to take: 2 for the
        // third user.
        if (!AId.IsEmpty() && id == AId)
            choisi = int(FUserIds.size());
        FUserIds.push_back(id);
        FListUsers->addItem(texte);
    }
    // An empty or unknown AId selects the last row. On an empty list this gives 0 - 1 = -1, which
    // means no current row.
    if (choisi < 0)
        choisi = FListUsers->count() - 1;
    FListUsers->setCurrentRow(choisi);
}

namespace {
// Opens the user record modally; the uuid it hands back when confirmed, else empty.
TGUID UserEdOuvrirFiche(const TGUID &AId) {
    TGUID rendu;
    Formes().execute(
        FormeClasseOf<TFoKvUserEditGroup>(), [&](TCustomInfoParams &p) { p.SetId(AId); },
        [&](TCustomInfoParams &p) { rendu = p.Id(); });
    return rendu;
}
} // namespace

void TFrKvUserEdit::btAddUserClick() {
    ChargerListe(UserEdOuvrirFiche(TGUID()));
}

void TFrKvUserEdit::btEditUserClick() {
    const TGUID id = IdUtilisateur();
    if (id.IsEmpty())
        return;
    // The returned uuid is not needed: the same user is selected again whether the window was
    // confirmed or cancelled.
    UserEdOuvrirFiche(id);
    ChargerListe(id);
}

void TFrKvUserEdit::ListUsersDblClick() {
    btEditUserClick();
}

void TFrKvUserEdit::btDelUserClick() {
    const int index = FListUsers->currentRow();
    const TGUID id = IdUtilisateur(index);
    if (id.IsEmpty())
        return;
    TInfoUserDossier &session = *InfoUserDossier();
    if (id == session.IDUser()) {
        Prompts::ShowWarning(
            QStringLiteral("Vous ne pouvez pas supprimer le compte avec lequel vous êtes connecté."));
        return;
    }
    const QString texte = FListUsers->item(index)->text();
    if (Prompts::Confirm(QStringLiteral("Voulez-vous supprimer l'utilisateur ") + texte +
                         QStringLiteral(" ?")) != TPromptResult::Yes)
        return;
    // The login name is read before the deletion, since the row may be gone afterwards. The list
    // text cannot replace it: it normally shows nom and may end in " (inactif)".
    QString nom;
    {
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("select username from utilisateurs where id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
        if (!q->Eof())
            nom = q->AsString(0);
    }
    if (!SupprimerUtilisateur(session, id, QString()))
        Prompts::ShowInformation(
            QStringLiteral("L'utilisateur ") + texte +
            QStringLiteral(" est utilisé dans le dossier : son compte a été désactivé au lieu "
                           "d'être supprimé."));
    if (!nom.isEmpty())
        session.DeleteParamUserFromDataBase(nom);
    // FUserIds still describes the list as it was before the deletion. With three rows, deleting
    // row 1 selects the user of row 2, and deleting row 2 selects the user of row 1. With a single
    // row suivant stays empty and ChargerListe makes the choice.
    TGUID suivant;
    if (FListUsers->count() > 1)
        suivant = IdUtilisateur(index + 1 < FListUsers->count() ? index + 1 : index - 1);
    ChargerListe(suivant);
}

TFoKvUserEdit::TFoKvUserEdit(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvUserEdit"));
    setWindowTitle(QStringLiteral("Edition des utilisateurs"));
    resize(480, 360);
}

TFrBaseFicheClass TFoKvUserEdit::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvUserEdit>();
}

namespace {
// Being a namespace-scope object, the registration needs no explicit call from the classes above.
const TInscription gInscriptionUserEdit([] {
    InscrireFenetre("{8D56FE14-50A8-41E7-94C2-FAAB57BF4907}", FormeClasseOf<TFoKvUserEdit>(),
                    InfoParamsClassOf<TCustomInfoParams>(), true);
});
} // namespace
