/*
 * Lists the dossiers recorded in the parameter database, shows the users and observation of the
 * selected one, and starts the actions on it: opening, adding, removing, editing its users,
 * database upkeep. Buttons come from one table in the constructor, and CreateFrame then hides part
 * of them. Fcodedossier holds the selected id and a registry value remembers it between sessions;
 * Rafraichir reads that value back, so code that moves the selection writes it before refreshing.
 * Opening sets the window's result before connecting, and BoutonCancel relies on that result to
 * tell an opened dossier from an abandoned list. The helper for the administrator's password and
 * the window's registration are here too.
 */
#include "admin/ListDossiers.h"

#include "admin/FicheConnexion.h"
#include "admin/UserEdit.h"
#include "data/KvDossierOpening.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/KvUserAccessHelpers.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/Registry.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/LoginDialogs.h"
#include "shell/MainFactForm.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolBar>
#include <functional>

namespace {

// Registry value with the id of the last dossier retained, kept under
// TInfoUserDossier::CleRegistre. ListeLireCodeDossier reads it and EcrireCodeDossier writes it.
const QString kListeCleCodeDossier = QStringLiteral("Codedossier");

// The remembered selection; false when the registry holds none.
bool ListeLireCodeDossier(int &AId) {
    TRegistry reg;
    // AId is written only on success, so the caller's variable keeps its value when false is
    // returned.
    if (!reg.OpenKey(TInfoUserDossier::CleRegistre, true) || !reg.ValueExists(kListeCleCodeDossier))
        return false;
    AId = reg.ReadInteger(kListeCleCodeDossier);
    return true;
}

// Null when there is no main form or when it is of another class, as happens if the list is shown
// without the main window; btOpenClick tests for it.
TMainFactForm *ListeFenetrePrincipale() {
    return dynamic_cast<TMainFactForm *>(FormesMainForm());
}

// Users of a dossier are edited while it is open as the superuser, in a modal window, then the
// connection goes whatever happened.
class TListeDeconnexion {
public:
    // Holds a reference and no copy: the session must outlive this object.
    explicit TListeDeconnexion(TInfoUserDossier &ASession) : FSession(ASession) {}
    ~TListeDeconnexion() {
        // A destructor may not let an exception out, since that would end the program, so the
        // disconnection runs inside JournaliserEchec.
        JournaliserEchec(QStringLiteral("TFrKvListeDossiers.Disconnect"), [this] { Disconnect(FSession); });
    }
    // A copy would disconnect the same session a second time.
    TListeDeconnexion(const TListeDeconnexion &) = delete;
    TListeDeconnexion &operator=(const TListeDeconnexion &) = delete;

private:
    TInfoUserDossier &FSession;
};

} // namespace

// The helper works on the same session object that the rest of the frame gets from
// InfoUserDossier(), so what one changes the other sees.
TFrKvListeDossiers::TFrKvListeDossiers(QWidget *aOwner)
    : TFrBaseFiche(aOwner), FHelper(std::make_unique<TInfoUserDossierUIHelper>(*InfoUserDossier())) {
    setObjectName(QStringLiteral("FrKvListeDossiers"));
    FBarManager = new TBarManager(this, QStringLiteral("dxBarManager"));
    FBarMain = FBarManager->AddBar(QStringLiteral("main"), QStringLiteral("main"));
    FBarTool = FBarManager->AddBar(QStringLiteral("tool"), QStringLiteral("tool"));
    FPopup = new TBarPopupMenu(FBarManager, QStringLiteral("PopupDossiers"));

    const int ctrl = int(Qt::CTRL);
    const int ctrlAlt = int(Qt::CTRL | Qt::ALT);
    // One button of the frame. Nom is the key by which Bouton() finds it later, so it must be
    // unique in the table; Raccourci 0 means no shortcut.
    struct TBoutonListe {
        const char *Nom;
        const char *Caption;
        int Raccourci;
        bool Outils; // bar "tool", else "main"
        bool Menu;   // repeated in the pop-up menu of the list
        bool Groupe; // starts a group of its bar
        std::function<void()> Clic;
    };
    // The order of the rows is the order in the bars and in the pop-up menu. For example btOpen
    // has Outils false, Menu true and Groupe true: it goes to the "main" bar and to the menu, and
    // begins a group in both.
    const TBoutonListe boutons[] = {
        {"bActualiser", "Actualiser", Qt::Key_F5, false, true, false, [this] { Rafraichir(); }},
        {"btOpen", "Ouvrir dossier", ctrl | Qt::Key_M, false, true, true, [this] { btOpenClick(); }},
        {"btAjout", "Ajouter dossier", ctrl | Qt::Key_A, false, true, false, [this] { btAjoutClick(); }},
        {"btEditer", "Editer dossier", ctrl | Qt::Key_E, false, true, false, [this] { btEditerClick(); }},
        {"btEffaceerDossier", "Retirer dossier", ctrl | Qt::Key_Delete, false, true, false,
         [this] { btEffaceerDossierClick(); }},
        {"btAssistantModelRemplissage", "Assistant", int(Qt::CTRL | Qt::SHIFT) | Qt::Key_A, false, true,
         false, [this] { btAssistantModelRemplissageClick(); }},
        {"btAddUser", "Utilisateurs", ctrl | Qt::Key_U, false, true, true, [this] { btAddUserClick(); }},
        {"btMajVelmor", "Maj Velmor", 0, false, true, true, [this] { btMajVelmorClick(); }},
        {"majvers", "Maj  Bd", ctrlAlt | Qt::Key_M, false, true, false, [this] { majversClick(); }},
        {"btConstruitIndex", "Indexes", 0, false, true, false, [this] { btConstruitIndexClick(); }},
        {"btMajParamdb", "Maj  Param", 0, false, true, false, [this] { btMajParamdbClick(); }},
        {"btScript", "Exécute script", ctrl | Qt::Key_X, true, false, true, [this] { btScriptClick(); }},
        {"btBackup", "BD->fbk", ctrl | Qt::Key_S, true, false, false,
         [] {
             Prompts::ShowInformation(
                 QStringLiteral("La sauvegarde s'effectue via l'administration PostgreSQL."));
         }},
        {"btRestaurer", "BD<-fbk", ctrl | Qt::Key_R, true, false, false,
         [] {
             Prompts::ShowInformation(
                 QStringLiteral("La restauration s'effectue via l'administration PostgreSQL."));
         }},
        {"btdbrepaire", "Réparer BD", 0, true, false, false, [this] { btdbrepaireClick(); }},
        {"btMotDePasseAdmin", "Admin PWD", ctrlAlt | Qt::Key_P, true, false, true,
         [this] { btMotDePasseAdminClick(); }},
        {"btTestInterface", "Test serveur", 0, true, false, false, [this] { btTestInterfaceClick(); }},
        {"btUsersFirebird", "Utilisateurs serveur", ctrlAlt | Qt::Key_U, true, false, false,
         [] {
             Prompts::ShowInformation(QStringLiteral(
                 "VELMOR7 utilise PostgreSQL. La gestion des utilisateurs Firebird n'est plus applicable."));
         }},
        {"btDelSymTriggers", "Eff triggers sym", 0, true, false, false, [this] { btDelSymTriggersClick(); }},
    };
    for (const TBoutonListe &d : boutons) {
        auto *b = new TBarButton(FBarManager, QLatin1String(d.Nom));
        // Captions hold accented letters, hence UTF-8; the names are plain ASCII.
        b->SetCaption(QString::fromUtf8(d.Caption));
        if (d.Raccourci)
            b->SetShortCut(d.Raccourci);
        (d.Outils ? FBarTool : FBarMain)->AddItem(b, d.Groupe);
        if (d.Menu)
            FPopup->AddItem(b, d.Groupe);
        // The handler is copied into the lambda because the table is local to the constructor and
        // is gone when a button is clicked.
        b->OnClick = [clic = d.Clic](QObject *) { TraiterAction(clic); };
    }

    // Items are added in display order: the main bar, then the body with the dossiers on one side
    // and users above observation on the other, then the two path editors, and the tool bar last.
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->AddItem(QStringLiteral("itmBarMain"), FBarMain->ToolBar())->SetShowCaption(false);
    TLayoutGroup *corps = root->AddGroup(QStringLiteral("GrpCorps"));
    corps->SetShowCaption(false);
    corps->SetShowBorder(false);
    corps->SetDirection(ldHorizontal);
    corps->SetAlignHorz(ahClient);
    corps->SetAlignVert(avClient);

    FLbDossiers = new QListWidget;
    FLbDossiers->setObjectName(QStringLiteral("LbDossiers"));
    FLbDossiers->setToolTip(QStringLiteral("Liste des dossiers utilisateurs"));
    TLayoutItem *itm = corps->AddItem(QStringLiteral("itmDossiers"), FLbDossiers);
    itm->SetShowCaption(false);
    itm->SetAlignHorz(ahClient);
    itm->SetAlignVert(avClient);

    TLayoutGroup *droite = corps->AddGroup(QStringLiteral("GrpDetail"));
    droite->SetShowCaption(false);
    droite->SetShowBorder(false);
    droite->SetAlignHorz(ahClient);
    droite->SetAlignVert(avClient);
    FLBDossierUsers = new QListWidget;
    FLBDossierUsers->setObjectName(QStringLiteral("LBDossierUsers"));
    FLBDossierUsers->setToolTip(QStringLiteral("Liste des utilisateurs du dossier"));
    itm = droite->AddItem(QStringLiteral("itmUsers"), FLBDossierUsers);
    itm->SetShowCaption(false);
    itm->SetAlignHorz(ahClient);
    itm->SetAlignVert(avClient);
    FMemo = new TKvMemo;
    FMemo->setObjectName(QStringLiteral("Memo"));
    FMemo->setToolTip(QStringLiteral("Informations sur le dossier"));
    FMemo->SetReadOnly(true);
    FMemo->setMaximumHeight(110);
    itm = droite->AddItem(QStringLiteral("itmMemo"), FMemo);
    itm->SetShowCaption(false);
    itm->SetAlignHorz(ahClient);

    // Builds a path editor with its "..." button. The layout item goes out through AItem because
    // CreateFrame hides the whole item, caption included, and not just the editor.
    auto chemin = [&](const char *ANom, const QString &ACaption, const QString &AHint, TLayoutItem *&AItem) {
        auto *e = new TKvButtonEdit;
        e->setObjectName(QLatin1String(ANom));
        e->setToolTip(AHint);
        e->AddButton(QStringLiteral("..."));
        AItem = root->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, ACaption);
        AItem->SetAlignHorz(ahClient);
        return e;
    };
    FEditCurrent = chemin("EditCurrent", QStringLiteral("Répertoire de configuration"),
                          QStringLiteral("Répertoire des fichiers de configuration "), FItmCurrent);
    FEditParam =
        chemin("EditParam_vl6", QStringLiteral("Chemin de la bd param"),
               QStringLiteral("Chemin de la base de données des paramètres utilisateurs"), FItmParam);
    root->AddItem(QStringLiteral("itmBarTool"), FBarTool->ToolBar())->SetShowCaption(false);

    // Both signals are needed: itemClicked also reloads the details when the row already current
    // is clicked, while currentRowChanged covers the keyboard. A click on another row runs the
    // handler twice, with the same outcome. The flgDataChg test leaves out changes made by code,
    // such as the refilling in Rafraichir, which loads the details itself.
    connect(FLbDossiers, &QListWidget::itemClicked, this, [this] {
        if (!flgDataChg())
            TraiterAction([this] { LbDossiersClick(); });
    });
    connect(FLbDossiers, &QListWidget::currentRowChanged, this, [this] {
        if (!flgDataChg())
            TraiterAction([this] { LbDossiersClick(); });
    });
    connect(FLbDossiers, &QListWidget::itemDoubleClicked, this,
            [this] { TraiterAction([this] { btOpenClick(); }); });
    // Qt emits customContextMenuRequested only under this policy. CreateFrame replaces it with
    // NoContextMenu, so the connection below stays silent from then on.
    FLbDossiers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FLbDossiers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { FPopup->Popup(FLbDossiers->viewport()->mapToGlobal(p)); });
    FEditCurrent->OnButtonClick = [this](QObject *, int) {
        TraiterAction([this] { EditCurrentButtonClick(); });
    };
    FEditParam->OnButtonClick = [this](QObject *, int) { TraiterAction([this] { EditParamButtonClick(); }); };
    // A value typed in is taken when the editor is left; a chosen one at once.
    connect(FEditCurrent, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field is left untouched; isModified limits the
        // action to text the user typed. A path set by setText clears that flag, which is why the
        // button handlers apply their value themselves.
        if (!flgDataChg() && FEditCurrent->isModified())
            TraiterAction([this] { AppliquerRepertoire(); });
    });
    connect(FEditParam, &QLineEdit::editingFinished, this, [this] {
        if (!flgDataChg() && FEditParam->isModified())
            TraiterAction([this] { AppliquerBaseParam(); });
    });
}

TFrKvListeDossiers::~TFrKvListeDossiers() = default;

// Null for an unknown name or for an item that is not a button. CreateFrame uses the result
// directly, so the names listed there must match those of the constructor's table.
TBarButton *TFrKvListeDossiers::Bouton(const QString &AName) const {
    return qobject_cast<TBarButton *>(FBarManager->ItemByName(AName));
}

void TFrKvListeDossiers::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Everything here changes controls by code, so it runs under AvecDataChg to keep the handlers
    // connected in the constructor from taking it for user input.
    AvecDataChg([this] {
        FEditCurrent->clear();
        FEditParam->clear();
        FItmCurrent->SetVisible(false);
        FItmParam->SetVisible(false);
        FBarTool->SetVisible(false);
        // The pop-up menu is not offered.
        FLbDossiers->setContextMenuPolicy(Qt::NoContextMenu);
        // What stays visible on the main bar is bActualiser, btOpen, btConstruitIndex and
        // btMajParamdb. The hidden buttons still exist and their click methods can still be
        // called.
        for (const char *n : {"btAjout", "btEditer", "btEffaceerDossier", "btAssistantModelRemplissage",
                              "btAddUser", "btMajVelmor", "majvers"})
            Bouton(QLatin1String(n))->SetVisible(ivNever);
        Rafraichir();
    });
    // Opened over an open dossier (the action of the application menu) rather than after the
    // administrator's login: closing it then leaves that dossier and its user as they were.
    TInfoUserDossier *s = InfoUserDossier();
    FModeAdministrateur = s->SuperADmin();
    // Must be read before SetUsername below replaces it; BoutonCancel puts it back when the list
    // was not opened in administrator mode.
    FUtilisateurAvant = s->Username();
    s->SetUsername(QStringLiteral("ADMIN"));
}

// A negative ARow means the current row. The result is 0 when there is no such row: in a list of
// 3, row 3 gives 0, as does an empty selection. Callers treat 0 as "no dossier".
int TFrKvListeDossiers::IdDossier(int ARow) const {
    const int row = ARow < 0 ? FLbDossiers->currentRow() : ARow;
    if (row < 0 || row >= FLbDossiers->count())
        return 0;
    return FLbDossiers->item(row)->data(Qt::UserRole).toInt();
}

// FPathDossier runs parallel to the list, with the same index for the same dossier. An empty
// string means nothing is selected, and the database actions then do nothing.
QString TFrKvListeDossiers::CheminSelection() const {
    const int row = FLbDossiers->currentRow();
    return row >= 0 && row < FPathDossier.size() ? FPathDossier.at(row) : QString();
}

void TFrKvListeDossiers::EcrireCodeDossier(int AId) {
    TRegistry reg;
    if (reg.OpenKey(TInfoUserDossier::CleRegistre, true))
        reg.WriteInteger(kListeCleCodeDossier, AId);
}

// Reloads the list and restores the selection. Without a connected parameter database it returns
// at once and leaves what is displayed as it was.
void TFrKvListeDossiers::Rafraichir() {
    TKvPgDataBase *param = InfoUserDossier()->IBParam();
    if (!param || !param->Connected())
        return;
    // The registry takes precedence over Fcodedossier; the member is written there only when no
    // value exists yet. A new selection must therefore go through EcrireCodeDossier before this
    // call, or the former one comes back.
    int retenu = 0;
    if (ListeLireCodeDossier(retenu))
        Fcodedossier = retenu;
    else
        EcrireCodeDossier(Fcodedossier);

    // The list, FPathDossier and FObservation are emptied and filled together, one entry each per
    // row read. Adding to one of them alone would shift the paths and attach an action to the
    // wrong database.
    AvecDataChg([&] {
        FLbDossiers->clear();
        FPathDossier.clear();
        FObservation.clear();
        // Columns are read by position below: 0 id, 1 name, 2 database, 3 observation, 4 host, 5
        // port. A change to the select list must be carried over to those indexes.
        auto q = TKvPgSql::CreateRead(param, QStringLiteral("select id, upper(dossier), dbname, observation, "
                                                            "dbhost, dbport from dossiers order by dossier"));
        q->Execute();
        int choisi = -1;
        for (; !q->Eof(); q->Next()) {
            auto *item = new QListWidgetItem(q->AsString(1));
            item->setData(Qt::UserRole, q->AsInt32(0));
            FLbDossiers->addItem(item);
            // A null port is passed on as 0.
            FPathDossier << CheminDossierParam(q->AsString(4), q->AsIsNull(5) ? 0 : q->AsInt32(5),
                                               q->AsString(2));
            FObservation << q->AsString(3);
            if (q->AsInt32(0) == Fcodedossier)
                choisi = FLbDossiers->count() - 1;
        }
        // The remembered dossier may have been removed. The last row is then taken: with ids 4, 9,
        // 7 and Fcodedossier 5, choisi becomes 2 and Fcodedossier 7. With an empty list choisi
        // stays -1, which leaves no current row.
        if (choisi < 0 && FLbDossiers->count() > 0) {
            choisi = FLbDossiers->count() - 1;
            // The row is given explicitly because the current row is only set a few lines further
            // on.
            Fcodedossier = IdDossier(choisi);
        }
        FLbDossiers->setCurrentRow(choisi);
    });
    // Called here because the row was set under AvecDataChg, where the selection handler does not
    // react.
    ChargerUtilisateurs();
    AfficherObservation();
}

// Works from Fcodedossier and not from the current row, so the member must be up to date before
// the call. With 0 or less the list is simply left empty.
void TFrKvListeDossiers::ChargerUtilisateurs() {
    AvecDataChg([&] {
        FLBDossierUsers->clear();
        if (Fcodedossier <= 0)
            return;
        auto q = TKvPgSql::CreateRead(
            InfoUserDossier()->IBParam(),
            QStringLiteral("select id, username from users where catdossier = :dos order by username"));
        q->ParamByName(QStringLiteral("dos"))->SetAsInteger(Fcodedossier);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            auto *item = new QListWidgetItem(q->AsString(1));
            item->setData(Qt::UserRole, q->AsInt32(0));
            FLBDossierUsers->addItem(item);
        }
    });
}

void TFrKvListeDossiers::AfficherObservation() {
    FMemo->clear();
    // The memo has already been cleared, so without a valid row it stays blank instead of showing
    // the previous dossier's text.
    const int row = FLbDossiers->currentRow();
    if (row >= 0 && row < FObservation.size())
        FMemo->setPlainText(FObservation.at(row));
}

// Takes the clicked row as the selection in memory only. The registry is not written here; opening
// the dossier does that.
void TFrKvListeDossiers::LbDossiersClick() {
    if (FLbDossiers->currentRow() < 0)
        return;
    Fcodedossier = IdDossier();
    ChargerUtilisateurs();
    AfficherObservation();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TFrKvListeDossiers::btOpenClick() {
    // Opens the selected dossier and gives the window its result; without a selection the result
    // is mrCancel. Reached from the button, from a double click and from BoutonOk.
    TFoBase *host = HostWindow();
    if (FLbDossiers->currentRow() < 0) {
        if (host)
            host->SetModalResult(mrCancel);
        return;
    }
    TInfoUserDossier &s = *InfoUserDossier();
    const int id = IdDossier();
    s.SetTraceError(QStringLiteral("Do register"));
    s.SetSuperADmin(false);
    // Written before connecting, so the choice is remembered even if the opening is then aborted.
    EcrireCodeDossier(id);
    TMainFactForm *principale = ListeFenetrePrincipale();
    // Resets the main window's flag on each way out from here: normal end, aborted opening or
    // exception. The pointer may be null.
    struct TDonneesNonModifiees {
        TMainFactForm *f;
        ~TDonneesNonModifiees() {
            if (f)
                f->flgDataChg = 0;
        }
    } garde{principale};
    // The result is known before the opening, which closing the window must not undo.
    if (host)
        host->SetModalResult(mrOk);
    FacturationConnect(s, false, id);
    // On an aborted opening neither the theme nor the reload request follows, though the window's
    // result remains mrOk.
    if (s.AbortVelmor())
        return;
    if (principale)
        principale->LoadThemeFromRegistry(QString());
    RechargementDemande = true;
}

// Validating the window does the same as the Open button. btOpenClick sets the modal result
// itself, and flgError is raised afterwards although nothing failed, so that the result is left
// alone.
void TFrKvListeDossiers::BoutonOk() {
    InfoParams()->flgError = false;
    btOpenClick();
    // The window is closed already, with its result.
    InfoParams()->flgError = true;
}

void TFrKvListeDossiers::BoutonCancel(TCloseAction &Action) {
    Action = caFree;
    SetModifiedByUser(false);
    TFoBase *host = HostWindow();
    // mrOk was set by btOpenClick: a dossier has been opened, and the steps below would disconnect
    // it or change its user.
    if (host && host->ModalResult() == mrOk)
        return;
    TInfoUserDossier &s = *InfoUserDossier();
    // The list was shown over an open dossier: only the user name replaced in CreateFrame has to
    // be restored, and the connection stays.
    if (!FModeAdministrateur) {
        s.SetUsername(FUtilisateurAvant);
        return;
    }
    // In administrator mode there is no earlier dossier to return to, so the superuser mode ends,
    // the session is disconnected and a reload is requested.
    s.SetSuperADmin(false);
    Disconnect(s);
    RechargementDemande = true;
}

// ---------------------------------------------------------------------------------------------
// Entries

void TFrKvListeDossiers::RetenirDossierCree(int AIdAssistant) {
    // The assistant's id comes first, the session's dossier otherwise: 12 gives 12, while 0 with
    // dossier 8 open gives 8. If neither is positive, the selection is unchanged.
    const int id = AIdAssistant > 0 ? AIdAssistant : InfoUserDossier()->IdDossier();
    if (id > 0) {
        Fcodedossier = id;
        EcrireCodeDossier(id);
    }
}

void TFrKvListeDossiers::btAjoutClick() {
    // Refreshes when the method ends, also after a cancelled or failed creation. It runs after
    // RetenirDossierCree has written the new id, so Rafraichir finds it and selects the new
    // dossier.
    struct TRafraichir {
        TFrKvListeDossiers *f;
        ~TRafraichir() {
            JournaliserEchec(QStringLiteral("TFrKvListeDossiers.Rafraichir"), [this] { f->Rafraichir(); });
        }
    } rafraichir{this};
    if (FHelper->AddDossier())
        RetenirDossierCree(FHelper->DernierDossierAssistant());
}

void TFrKvListeDossiers::btAssistantModelRemplissageClick() {
    // Same arrangement as in btAjoutClick: the refresh comes last, once the id has been retained.
    struct TRafraichir {
        TFrKvListeDossiers *f;
        ~TRafraichir() {
            JournaliserEchec(QStringLiteral("TFrKvListeDossiers.Rafraichir"), [this] { f->Rafraichir(); });
        }
    } rafraichir{this};
    // Filled in by the assistant; if it is still 0 on success, RetenirDossierCree falls back on
    // the session's dossier.
    int id = 0;
    if (LancerAssistantCommercial(HostWindow(), true, QString(), QString(), 0, id))
        RetenirDossierCree(id);
}

void TFrKvListeDossiers::btEditerClick() {
    FHelper->EdiTDossier(Fcodedossier);
    Rafraichir();
}

void TFrKvListeDossiers::btEffaceerDossierClick() {
    const int row = FLbDossiers->currentRow();
    if (row < 0)
        return;
    if (Prompts::Ask(
            TPromptKind::Warning,
            QStringLiteral("Attention vous êtes sur le point de supprimer la connexion au dossier : ") +
                FLbDossiers->item(row)->text(),
            pbYesNo) != TPromptResult::Yes)
        return;
    // This removes the dossier's row from the parameter database; the statement does not touch the
    // dossier's own database.
    const int id = IdDossier(row);
    AvecDataChg([&] {
        auto q = TKvPgSql::CreateWrite(InfoUserDossier()->IBParam(),
                                       QStringLiteral("delete from dossiers where id = :id"));
        q->ParamByName(QStringLiteral("id"))->SetAsInteger(id);
        q->Execute();
    });
    // The list has not been reloaded, so it still contains the deleted row and its neighbours can
    // be read by index. With 3 rows, deleting row 1 selects row 2 and deleting row 2 selects row
    // 1; deleting a sole row 0 gives -1, hence id 0.
    const int suivant = row + 1 < FLbDossiers->count() ? row + 1 : row - 1;
    Fcodedossier = suivant >= 0 ? IdDossier(suivant) : 0;
    // Must precede Rafraichir, which would otherwise read back the id of the deleted dossier.
    EcrireCodeDossier(Fcodedossier);
    Rafraichir();
}

void TFrKvListeDossiers::btAddUserClick() {
    if (FLbDossiers->currentRow() < 0)
        return;
    TInfoUserDossier &s = *InfoUserDossier();
    Fcodedossier = IdDossier();
    if (!InternalFactConnect(s, Fcodedossier))
        return;
    // Created only after a successful connection, so a refused one is not disconnected. From here
    // on the session is closed on each exit, including the abort just below and any exception.
    const TListeDeconnexion deconnexion(s);
    if (s.AbortVelmor())
        return;
    // Modal, so that the dossier stays open as long as its users are edited.
    Formes().execute(FormeClasseOf<TFoKvUserEdit>(), {}, [](TCustomInfoParams &) {});
    // Runs after the modal window has closed and before the guard disconnects, while the dossier
    // is still open.
    AjusterLesMotdePasseDesUtilisateurs(s, Fcodedossier);
}

// ---------------------------------------------------------------------------------------------
// Databases

void TFrKvListeDossiers::btMajVelmorClick() {
    InfoUserDossier()->ToggleCheckVelmorUpdateVersion();
}

void TFrKvListeDossiers::majversClick() {
    const int id = IdDossier();
    if (id > 0)
        FHelper->UpdateDossier(id);
}

// Like the repair and the trigger removal below, it needs the database path of the selected row
// and not the dossier's id.
void TFrKvListeDossiers::btConstruitIndexClick() {
    const QString chemin = CheminSelection();
    if (!chemin.isEmpty())
        ReconstruirelesIndexes(*InfoUserDossier(), chemin);
}

void TFrKvListeDossiers::btdbrepaireClick() {
    const QString chemin = CheminSelection();
    if (!chemin.isEmpty())
        ValidationDatabase(*InfoUserDossier(), chemin);
}

void TFrKvListeDossiers::btDelSymTriggersClick() {
    const QString chemin = CheminSelection();
    if (!chemin.isEmpty())
        FHelper->DropSymTriggers(chemin);
}

void TFrKvListeDossiers::btMajParamdbClick() {
    FHelper->UpdateParamSchema(false);
}

void TFrKvListeDossiers::btScriptClick() {
    const QString chemin = CheminSelection();
    if (chemin.isEmpty())
        return;
    // Serves both ways: the session's script path is the starting point of the dialog, and the
    // chosen file replaces it.
    QString fichier = InfoUserDossier()->ScriptPath();
    if (Prompts::ChoisirFichierOuvrir(QStringLiteral("Choisir un fichier script sql"),
                                      QStringLiteral("Fichier Script SQL (*.SQL *.sql)"), fichier))
        FHelper->RunSqlScriptFile(chemin, fichier);
}

void TFrKvListeDossiers::btMotDePasseAdminClick() {
    FHelper->ChangeRootPassword();
}

void TFrKvListeDossiers::btTestInterfaceClick() {
    try {
        TInfoUserDossier &s = *InfoUserDossier();
        // An existing connection is kept. The success message appears only if both the connection
        // and the refresh return without an exception; a failure is logged and shown here.
        if (!s.IBParam()->Connected())
            s.ParamConnect();
        Rafraichir();
        Prompts::ShowInformation(QStringLiteral("Test de connexion réussi ...!"));
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvListeDossiers.btTestInterface"));
        Prompts::ShowError(MessageException(e));
    }
}

void TFrKvListeDossiers::EditCurrentButtonClick() {
    QString chemin = FEditCurrent->text();
    if (!InfoUserDossier()->ChoisirRepertoire(this, chemin))
        return;
    FEditCurrent->setText(chemin);
    // setText leaves the editor unmodified, so editingFinished would not take the chosen
    // directory; it is applied directly.
    AppliquerRepertoire();
}

void TFrKvListeDossiers::EditParamButtonClick() {
    QString chemin = FEditParam->text();
    if (Prompts::ChoisirFichierOuvrir(QStringLiteral("Chemin de la bd param"),
                                      QStringLiteral("Base de données Param Utilisateurs (*.FDB)"), chemin)) {
        FEditParam->setText(chemin);
        AppliquerBaseParam();
    }
    Rafraichir();
}

void TFrKvListeDossiers::AppliquerRepertoire() {
    // Cleared first, because editingFinished can come twice for one entry, on Return and again
    // when the focus leaves; the second time finds nothing to apply.
    FEditCurrent->setModified(false);
    TInfoUserDossier &s = *InfoUserDossier();
    s.SetConfigpath(FEditCurrent->text());
    s.UpdateRegisters();
}

void TFrKvListeDossiers::AppliquerBaseParam() {
    FEditParam->setModified(false);
    TInfoUserDossier &s = *InfoUserDossier();
    s.SetParamDbPath(FEditParam->text());
    s.SetCurPath(QString(), FEditParam->text());
    // The list depends on the parameter database, so it is reloaded after the path changes.
    Rafraichir();
}

// ---------------------------------------------------------------------------------------------
// The administrator's password

bool TInfoUserDossierUIHelper::ChangeRootPassword() {
    // Nothing has been changed yet when the dialog is cancelled, the one case that returns false.
    TFoKvRootPassWord dialogue(FormesMainForm());
    if (dialogue.exec() != QDialog::Accepted)
        return false;
    // Only the password's verifier is kept and sent; the login checks a typed password against it.
    const QString verifier = TScramVerifier::Make(dialogue.Password());
    // The verifier is computed once and the same string goes to the session, the ADMIN account and
    // the parameter database. Computing it separately for each would give different strings, since
    // a SCRAM verifier includes a salt.
    FSession.SetRootPassWord(verifier);
    // The open dossier's ADMIN account follows; without a dossier there is none to follow.
    if (FSession.IdDossier() > 0)
        FSession.SaveParamUserToDataBase(QStringLiteral("ADMIN"), verifier);
    // The parameter database keeps the administrator's password, which its login checks, in
    // the one row of sysdbapw.
    TKvPgDataBase *param = FSession.IBParam();
    if (param && param->Connected()) {
        auto q = TKvPgSql::CreateWrite(param, QStringLiteral("UPDATE sysdbapw SET pwd = :pwd"));
        q->ParamByName(QStringLiteral("pwd"))->SetAsString(verifier);
        q->Execute();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListDossiers::TFoKvListDossiers(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvListDossiers"));
    setWindowTitle(QStringLiteral("Liste des dossiers utilisateurs"));
    resize(760, 520);
    SetFormStyle(fsNormal);
    ItmValider()->SetVisible(true);
}

// Tells the base window which frame to host; the parameters play no part in the choice.
TFrBaseFicheClass TFoKvListDossiers::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeDossiers>();
}

namespace {
// This object exists for its constructor, which runs during static initialisation and registers
// the window under its identifier, so no other code has to call for it.
const TInscription gInscriptionListDossiers([] {
    InscrireFenetre("{54F276B0-7392-4E79-A9E0-DF2444E4B15E}", FormeClasseOf<TFoKvListDossiers>(),
                    InfoParamsClassOf<TCustomInfoParams>(), true);
});
} // namespace
