/*
 * Edits one row of utilisateurs and keeps the user's login row and database role in step with it.
 * The dataset FUser holds the row and feeds the bound editors, while the combos, check boxes and
 * JSON editor are copied to and from its fields by hand. Actualiser loads everything under a
 * change-counter guard, so handlers that test flgDataChg ignore values set by code. The handlers
 * of unbound controls put the row in edit mode, write the field and mark the frame modified;
 * ActiverOk decides whether Ok is available. SauverFiche saves the row first, then settles its id,
 * and finally updates the login row and the role.
 */
#include "admin/UserEditGroup.h"

#include "admin/EditAccessGroup.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvRoles.h"
#include "data/KvScramVerifier.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7SynEdit.h"
#include "kit/ValidateurMajuscules.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/DateTimeEdit.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <Qsci/qscilexerjson.h>
#include <QtCore/QEvent>
#include <QtWidgets/QPushButton>

namespace {

// The columns the record writes (every column but the key and what the database fills).
const char *const UserEdColonnes[] = {"usergroup_id",
                                      "username",
                                      "nom",
                                      "fonction",
                                      "actif",
                                      "administrateur",
                                      "datedeb",
                                      "datefin",
                                      "heuretravdeb",
                                      "heuretravfin",
                                      "objectif",
                                      "commercial_id",
                                      "cessionuser",
                                      "info",
                                      "notmodifdate",
                                      "autoristockneg",
                                      "controleurcession",
                                      "suivigps",
                                      "periodedeb",
                                      "periodefin",
                                      "nbjours",
                                      "mag_id",
                                      "artdepot_id",
                                      "catclient_id",
                                      "tel",
                                      "datenais",
                                      "lieunais",
                                      "adresse",
                                      "email",
                                      "platform",
                                      "connecte",
                                      "dateconnect"};

// Gives the SQL value for a column, a placeholder of the same name: "nom" gives ":nom", and
// "cessionuser" gives "coalesce(:cessionuser, 0)". The insert and the update both use it, so they
// treat a column alike.
QString UserEdValeur(const char *AColonne) {
    const QString n = QLatin1String(AColonne);
    // A session-control setting never stays NULL.
    return n == QLatin1String("cessionuser") ? QStringLiteral("coalesce(:cessionuser, 0)")
                                             : QLatin1Char(':') + n;
}

// Names and values are collected in the same loop, so the nth placeholder stands under the nth
// column. For username and nom alone the text would be INSERT INTO utilisateurs (username, nom)
// VALUES (:username, :nom) RETURNING id.
QString UserEdSqlInsert() {
    QStringList noms, valeurs;
    for (const char *c : UserEdColonnes) {
        noms << QLatin1String(c);
        valeurs << UserEdValeur(c);
    }
    // The two-argument form of arg() replaces both markers in one pass, so the first text is not
    // searched again for %2.
    return QStringLiteral("INSERT INTO utilisateurs (%1)\r\nVALUES (%2)\r\nRETURNING id")
        .arg(noms.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", ")));
}

// The key is not in UserEdColonnes, so it appears in the WHERE clause and is never assigned.
QString UserEdSqlUpdate() {
    QStringList a;
    for (const char *c : UserEdColonnes)
        a << QLatin1String(c) + QStringLiteral(" = ") + UserEdValeur(c);
    return QStringLiteral("UPDATE utilisateurs SET %1\r\nWHERE id = :id").arg(a.join(QStringLiteral(", ")));
}

// The six flags: column, caption while true, caption while false.
struct TUserEdCase {
    // Also becomes the check box's object name, by which Case() finds the box and the click
    // handler finds the field.
    const char *Colonne;
    const char *Legende; // the check box's design caption
    // LibellesCases puts this or the next text on the box according to the field's value,
    // replacing the design caption.
    const char *Vrai;
    const char *Faux;
};
// The first flag is negative: notmodifdate = true means that changing the entry date is not
// allowed. The order here does not have to match that of FCases, because boxes are looked up by
// name.
const TUserEdCase UserEdCases[] = {
    {"notmodifdate", "Modif date", "Modification de la date saisie n'est pas autorisée",
     "Modification de la date saisie est autorisée"},
    {"autoristockneg", "Stock negatif", "Autoriser le stock négatif est activé",
     "Autoriser le stock négatif est désactivé"},
    {"controleurcession", "Contrôleur", "L'utilisateur est un contrôleur de cession",
     "L'utilisateur n'est pas un contrôleur de cession"},
    {"administrateur", "Admintrateur", "L'utilisateur est un administrateur de gestion",
     "L'utilisateur n'est pas un administrateur de gestion"},
    {"suivigps", "Suivi gps", "Suivi GPS est activé pour cet utilisateur",
     "Suivi GPS est désactivé pour cet utilisateur"},
    {"actif", "Actif", "Compte est activé pour cet utilisateur", "Compte est désactivé pour cet utilisateur"},
};

// Reads the uuid stored with a combo item. The pointer form of any_cast gives null on another type
// instead of throwing, so an item without a uuid gives the empty TGUID, which callers store as
// NULL.
TGUID UserEdGuidItem(const TKvComboBox *ACombo, int AIndex) {
    const std::any &o = ACombo->ItemObject(AIndex);
    if (const TGUID *g = std::any_cast<TGUID>(&o))
        return *g;
    return TGUID();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Design

TFrKvUserEditgroup::TFrKvUserEditgroup(QWidget *aOwner) : TFrBaseFiche(aOwner), FSrc(&FUser) {
    setObjectName(QStringLiteral("FrKvUserEditgroup"));
    FUser.SetName(QStringLiteral("User"));
    FUser.SetKeyFieldName(QStringLiteral("id"));
    // Set before any loading, so the Append in Actualiser already finds the code that fills in a
    // new user's defaults.
    FUser.AfterInsert = [this](TDataSet *) { UserAfterInsert(); };
    Construire();
}

TFrKvUserEditgroup::~TFrKvUserEditgroup() = default;

// Creates the controls and connects them; the SQL comes later, in InitComponent. Object names
// matter here: the flag boxes and the two period dates are given their column's name, and their
// handlers use it to choose the field to write.
void TFrKvUserEditgroup::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    root->SetDirection(ldVertical);

    // One string gives both the object name and the bound field, so typed text reaches FUser
    // through FSrc without a handler of its own.
    auto texte = [this](const char *AChamp, int ALongueur) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(AChamp));
        e->setMaxLength(ALongueur);
        e->SetDataBinding(&FSrc, QLatin1String(AChamp));
        return e;
    };
    auto date = [this](const char *AChamp, const QString &AFormat, const QString &AIndice) {
        auto *e = new TKvDateTimeEdit;
        e->setObjectName(QLatin1String(AChamp));
        e->SetDisplayFormat(AFormat);
        if (!AIndice.isEmpty()) {
            e->SetTextHint(AIndice);
            // What an empty date means is written in the box.
            e->setSpecialValueText(AIndice);
        }
        e->SetDataBinding(&FSrc, QLatin1String(AChamp));
        return e;
    };
    // Combos made here have no data binding. Their items are loaded by Actualiser and their
    // selection is written back by the activated handlers.
    auto combo = [](const char *ANom, const QString &AIndice) {
        auto *c = new TKvComboBox;
        c->setObjectName(QLatin1String(ANom));
        c->SetTextHint(AIndice);
        return c;
    };
    auto item = [](TLayoutGroup *AGroupe, const char *ANom, QWidget *AControle, const QString &ALegende) {
        TLayoutItem *i = AGroupe->AddItem(QLatin1String(ANom), AControle, ALegende);
        i->SetAlignHorz(ahClient);
        return i;
    };
    const QString ddmmyyyy = QStringLiteral("dd/MM/yyyy");

    // Group.
    TLayoutGroup *lGroupe = root->AddLigne(QStringLiteral("GrpGroupe"));
    FcbChoixGrp = combo("cbChoixGrp", QString());
    FcbChoixGrp->setToolTip(QStringLiteral("Choix du Groupe utilisateurs"));
    item(lGroupe, "itmGroupe", FcbChoixGrp, QStringLiteral("Groupe"));
    Feditgroupe = new QPushButton(QStringLiteral("Groupes"));
    Feditgroupe->setObjectName(QStringLiteral("editgroupe"));
    Feditgroupe->setToolTip(QStringLiteral("Editer les groupes utilisateurs"));
    Feditgroupe->setAutoDefault(false);
    lGroupe->AddItem(QStringLiteral("itmEditGroupe"), Feditgroupe)->SetShowCaption(false);

    // Login.
    FUsername = texte("username", 64);
    FUsername->setValidator(new TValidateurMajuscules(FUsername));
    FUsername->setToolTip(QStringLiteral("Psoeudonyme de l'utilisateur"));
    item(root, "itmUsername", FUsername, QStringLiteral("Psoeudonyme"));
    TLayoutGroup *lMdp = root->AddLigne(QStringLiteral("GrpMotDePasse"));
    // The two password boxes are deliberately unbound: their text is no column of utilisateurs.
    // ActiverOk compares them and SauverFiche reads the first.
    Fpasswrd = new TKvTextEdit;
    Fpasswrd->setObjectName(QStringLiteral("passwrd"));
    Fpasswrd->setEchoMode(QLineEdit::Password);
    Fpasswrd->setToolTip(QStringLiteral("Mode de passe utilisateur"));
    item(lMdp, "itmPasswrd", Fpasswrd, QStringLiteral("Mot de passe"));
    FCofMotdepasse = new TKvTextEdit;
    FCofMotdepasse->setObjectName(QStringLiteral("CofMotdepasse"));
    FCofMotdepasse->setEchoMode(QLineEdit::Password);
    FCofMotdepasse->SetTextHint(QStringLiteral("Confirmer le mot de passe"));
    FCofMotdepasse->setPlaceholderText(QStringLiteral("Confirmer le mot de passe"));
    item(lMdp, "itmCofMotdepasse", FCofMotdepasse, QStringLiteral("Confimer"));

    // Flags: "Actif" and "Admintrateur" are shown, the four others live in their tab.
    auto caseACocher = [this](const TUserEdCase &c) {
        auto *b = new TKvCheckBox;
        b->setObjectName(QLatin1String(c.Colonne));
        b->setText(QString::fromUtf8(c.Legende));
        // Boxes are added in the order they are laid out: administrateur and actif first, then the
        // four others.
        FCases.push_back(b);
        // clicked comes from the user's action and not from setChecked(), so LibellesCases can set
        // the boxes without starting this handler.
        connect(b, &QCheckBox::clicked, this,
                [this, b] { TraiterAction([this, b] { cbModifDateSaisePropertiesEditValueChanged(b); }); });
        return b;
    };
    TLayoutGroup *lCompte = root->AddLigne(QStringLiteral("GrpCompte"));
    // This loop takes two of the flags and the one in TabControle takes the rest, so each flag
    // gets exactly one box. LibellesCases depends on that, as it uses what Case() returns without
    // testing for null.
    for (const TUserEdCase &c : UserEdCases)
        if (qstrcmp(c.Colonne, "actif") == 0 || qstrcmp(c.Colonne, "administrateur") == 0)
            lCompte->AddItem(QLatin1String("itm") + QLatin1String(c.Colonne), caseACocher(c))
                ->SetShowCaption(false);

    TLayoutGroup *lValidite = root->AddLigne(QStringLiteral("GrpValidite"));
    item(lValidite, "itmDateDeb", date("datedeb", ddmmyyyy, QStringLiteral("Ouverte")),
         QStringLiteral("Validité compte"));
    item(lValidite, "itmDateFin", date("datefin", ddmmyyyy, QStringLiteral("Ouverte")), QStringLiteral("Au"));
    TLayoutGroup *lHeures = root->AddLigne(QStringLiteral("GrpHeures"));
    item(lHeures, "itmHeureDeb", date("heuretravdeb", QStringLiteral("HH:mm"), QString()),
         QStringLiteral("Heure Début"));
    item(lHeures, "itmHeureFin", date("heuretravfin", QStringLiteral("HH:mm"), QString()),
         QStringLiteral("Heure Fin"));
    auto *objectif = new TKvCalcEdit;
    objectif->setObjectName(QStringLiteral("objectif"));
    objectif->SetDisplayFormat(QStringLiteral("#,0.#######"));
    objectif->SetDataBinding(&FSrc, QStringLiteral("objectif"));
    item(lHeures, "itmObjectif", objectif, QStringLiteral("Objectif"));

    // The four tabs.
    FOnglets = root->AddGroup(QStringLiteral("GrpOnglets"));
    FOnglets->SetShowCaption(false);
    FOnglets->SetDirection(ldTabbed);
    FOnglets->SetAlignHorz(ahClient);
    FOnglets->SetAlignVert(avClient);

    TLayoutGroup *info = FOnglets->AddGroup(QStringLiteral("TabInfo"), QStringLiteral("Info utilsateur"));
    // Same limit of 64 as the login name, which UsernamePropertiesChange may copy into this field.
    FNom = texte("nom", 64);
    item(info, "itmNom", FNom, QStringLiteral("Nom utilsateur"));
    FFonction = texte("fonction", 35);
    item(info, "itmFonction", FFonction, QStringLiteral("Fonction"));
    item(info, "itmTel", texte("tel", 35), QStringLiteral("Tél"));
    item(info, "itmDateNais", date("datenais", ddmmyyyy, QString()), QStringLiteral("Date Naissance"));
    item(info, "itmLieuNais", texte("lieunais", 100), QStringLiteral("Lieu naissance"));
    item(info, "itmAdresse", texte("adresse", 100), QStringLiteral("Adresse"));
    item(info, "itmEmail", texte("email", 80), QStringLiteral("Email"));
    FCommerciale = new Tkv7ComboGrid;
    FCommerciale->setObjectName(QStringLiteral("Commerciale"));
    FCommerciale->setToolTip(QStringLiteral("Choisir un commercial associé aux clients"));
    item(info, "itmCommerciale", FCommerciale, QStringLiteral("Commercial"));

    TLayoutGroup *controle =
        FOnglets->AddGroup(QStringLiteral("TabControle"), QStringLiteral("Control de saisie"));
    // The opposite test to the one used for GrpCompte; changing one of the two conditions means
    // changing the other.
    for (const TUserEdCase &c : UserEdCases)
        if (qstrcmp(c.Colonne, "actif") != 0 && qstrcmp(c.Colonne, "administrateur") != 0)
            controle->AddItem(QLatin1String("itm") + QLatin1String(c.Colonne), caseACocher(c))
                ->SetShowCaption(false);

    TLayoutGroup *exercice = FOnglets->AddGroup(QStringLiteral("TabExercice"), QStringLiteral("Exercice"));
    FPeriodes = combo("Periodes", QString());
    item(exercice, "itmPeriodes", FPeriodes, QStringLiteral("Exercice"));
    FPeriodeDeb = date("periodedeb", ddmmyyyy, QStringLiteral("Ouverte"));
    item(exercice, "itmPeriodeDeb", FPeriodeDeb, QStringLiteral("Debut"));
    FPeriodeFin = date("periodefin", ddmmyyyy, QStringLiteral("Ouverte"));
    // This item and the one for nbjours are kept in members because AfficherPeriode shows one or
    // the other.
    FItmPeriodeFin = item(exercice, "itmPeriodeFin", FPeriodeFin, QStringLiteral("Fin"));
    auto *jours = new TKvSpinEdit;
    jours->setObjectName(QStringLiteral("nbjours"));
    jours->setDecimals(0);
    jours->setRange(0, 32767);
    jours->SetDataBinding(&FSrc, QStringLiteral("nbjours"));
    FItmNbJours = item(exercice, "itmNbJours", jours, QStringLiteral("Nombre Jours"));

    TLayoutGroup *filtres = FOnglets->AddGroup(QStringLiteral("TabFiltres"), QStringLiteral("Filtres"));
    TLayoutGroup *lFiltres = filtres->AddLigne(QStringLiteral("GrpFiltres"));
    Fmagazin = combo("magazin", QStringLiteral("Tous les magasins"));
    item(lFiltres, "itmMagazin", Fmagazin, QStringLiteral("Magasin"));
    FArtdepot = combo("Artdepot", QStringLiteral("Tous les dépots"));
    item(lFiltres, "itmArtdepot", FArtdepot, QStringLiteral("Depot"));
    FCatClients = combo("CatClients", QStringLiteral("Fixer une catégorie de clients"));
    item(lFiltres, "itmCatClients", FCatClients, QStringLiteral("Cat clients"));
    FTypeCessionUser = combo("TypeCessionUser", QStringLiteral("Filtrer les session de contrôle"));
    FTypeCessionUser->setToolTip(QStringLiteral("Visibilite des sessions de contrôle pour validation"));
    // The position of each line is the value stored in cessionuser, 0 to 2, so new choices must go
    // at the end and existing ones must keep their place.
    for (const char *l :
         {"0.- Voir toutes les sessions de contrôles", "1.- Voir ses propres sessions de contrôles ",
          "2.- Voir uniquement sa dernière session ouverte"})
        FTypeCessionUser->AddItem(QString::fromUtf8(l));
    item(filtres, "itmTypeCessionUser", FTypeCessionUser, QStringLiteral("Session contrôle"));
    FEditjsonInfo = new Tkv7SynEdit;
    FEditjsonInfo->setObjectName(QStringLiteral("EditjsonInfo"));
    FEditjsonInfo->setToolTip(QStringLiteral("Editeur json"));
    // QScintilla does not take ownership of a lexer; giving it the editor as parent is what gets
    // it deleted.
    FEditjsonInfo->setLexer(new QsciLexerJSON(FEditjsonInfo));
    FEditjsonInfo->SetFileExtension(QStringLiteral("json"));
    FEditjsonInfo->setMinimumHeight(120);
    TLayoutItem *itmJson = filtres->AddItem(QStringLiteral("itmEditjsonInfo"), FEditjsonInfo);
    itmJson->SetShowCaption(false);
    itmJson->SetAlignHorz(ahClient);
    itmJson->SetAlignVert(avClient);
    // Sends the editor's focus events through eventFilter, which calls EditjsonInfoEnter and
    // EditjsonInfoExit.
    FEditjsonInfo->installEventFilter(this);

    // Controls kept for their columns but not shown: every item of the first three tabs, which
    // then have nothing to show, and the store, depot and client-category filters.
    for (TLayoutGroup *g : {info, controle, exercice}) {
        for (int i = 0; i < g->Count(); ++i)
            g->Child(i)->SetVisible(false);
        // Hiding the items alone would not be enough: AfficherPeriode makes one item of the period
        // tab visible again at every load, and the hidden group keeps it off the screen.
        g->SetVisible(false);
    }
    for (const char *n : {"itmMagazin", "itmArtdepot", "itmCatClients"})
        LayoutBase()->FindItem(QLatin1String(n))->SetVisible(false);
    // Its three items have just been hidden, so the row itself would be empty.
    lFiltres->SetVisible(false);

    TLayoutGroup *lOk = root->AddLigne(QStringLiteral("GrpOk"));
    lOk->SetAlignHorz(ahRight);
    FbtOk = new QPushButton(QStringLiteral("Ok"));
    FbtOk->setObjectName(QStringLiteral("btOk"));
    FbtOk->setDefault(true);
    // Stays disabled until ActiverOk has checked a loaded record.
    FbtOk->setEnabled(false);
    lOk->AddItem(QStringLiteral("itmOk"), FbtOk)->SetShowCaption(false);

    // Handlers.
    connect(FcbChoixGrp, &QComboBox::activated, this,
            [this] { TraiterAction([this] { cbChoixGrpPropertiesEditValueChanged(); }); });
    connect(Feditgroupe, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { editgroupeClick(); }); });
    // textEdited is emitted for the user's typing but not for setText(), so values arriving from
    // the dataset do not pass for typing.
    connect(FUsername, &QLineEdit::textEdited, this,
            [this] { TraiterAction([this] { UsernamePropertiesChange(); }); });
    // editingFinished comes when Enter is pressed or focus leaves, so the search for an existing
    // login runs on the finished name and not on every letter.
    connect(FUsername, &QLineEdit::editingFinished, this,
            [this] { TraiterAction([this] { UsernamePropertiesEditValueChanged(); }); });
    connect(Fpasswrd, &QLineEdit::textEdited, this,
            [this] { TraiterAction([this] { passwrdPropertiesChange(); }); });
    connect(FCofMotdepasse, &QLineEdit::textEdited, this,
            [this] { TraiterAction([this] { CofMotdepassePropertiesChange(); }); });
    connect(FNom, &QLineEdit::textEdited, this, [this] { TraiterAction([this] { NomPropertiesChange(); }); });
    connect(FFonction, &QLineEdit::textEdited, this,
            [this] { TraiterAction([this] { FonctionPropertiesChange(); }); });
    // activated, here and on the other combos, answers a choice made by the user; SetItemIndex
    // during loading is not meant to go through these handlers.
    connect(FTypeCessionUser, &QComboBox::activated, this,
            [this] { TraiterAction([this] { TypeCessionUserPropertiesEditValueChanged(); }); });
    connect(Fmagazin, &QComboBox::activated, this,
            [this] { TraiterAction([this] { magazinPropertiesSelectRecord(); }); });
    connect(FArtdepot, &QComboBox::activated, this,
            [this] { TraiterAction([this] { ArtdepotPropertiesSelectRecord(); }); });
    connect(FCatClients, &QComboBox::activated, this,
            [this] { TraiterAction([this] { CatClientsPropertiesSelectRecord(); }); });
    connect(FPeriodes, &QComboBox::activated, this,
            [this] { TraiterAction([this] { PeriodesPropertiesSelectRecord(); }); });
    FCommerciale->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &) {
        TraiterAction([this] { CommercialePropertiesSelectRecord(); });
    };
    // Both dates share one handler, which receives the editor that changed and takes the column
    // from its name.
    for (TKvDateTimeEdit *d : {FPeriodeDeb, FPeriodeFin})
        d->OnEditValueChanged = [this, d](QObject *) {
            TraiterAction([this, d] { PeriodeDebPropertiesEditValueChanged(d); });
        };
    // textChanged is also emitted when code replaces the text, so EditjsonInfoChange relies on the
    // guard held by Actualiser to tell loading from typing.
    connect(FEditjsonInfo, &QsciScintilla::textChanged, this,
            [this] { TraiterAction([this] { EditjsonInfoChange(); }); });
    connect(FbtOk, &QPushButton::clicked, this, [this] { TraiterAction([this] { btOkClick(); }); });
}

// Ignores letter case and gives null when no box carries that name.
TKvCheckBox *TFrKvUserEditgroup::Case(const QString &AColumn) const {
    for (TKvCheckBox *b : FCases)
        if (b->objectName().compare(AColumn, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

// Gives the dataset its connection and its four statements. This has to be done before Actualiser
// sets the :id parameter and opens FUser.
void TFrKvUserEditgroup::InitComponent() {
    TKvPgDataBase *db = GetFactDatabase();
    FUser.SetDatabase(db);
    // With :id set to NULL the condition matches no row, yet the columns are still known; that is
    // how the frame prepares for a new user.
    FUser.SetSQL(QStringLiteral("SELECT * FROM utilisateurs WHERE id = :id"));
    FUser.SetSQLInsert(UserEdSqlInsert());
    FUser.SetSQLUpdate(UserEdSqlUpdate());
    FUser.SetSQLDelete(QStringLiteral("DELETE FROM utilisateurs WHERE id = :id"));
    Tkv7CustomComboGridProperties &p = FCommerciale->Properties();
    p.SetDatabase(db);
    p.SetKvPropStore(kvSt());
    // The key is what commercial_id stores; the edit field is the text shown for it.
    p.KeyField = QStringLiteral("id");
    p.EditField = QStringLiteral("RAISONSOCIALE");
    p.SetButtonClear(true);
    p.SQL =
        QStringList{QStringLiteral("select c.id, c.CODECLIENT, C.RAISONSOCIALE, C.OBSERVATION from client c "
                                   "where c.typex = 7 and c.ISCOMMERCIAL AND c.datesuppression IS NULL "
                                   "order by 3")};
    struct TCol {
        const char *Nom, *Titre;
        bool Visible;
    };
    // The id column is declared but hidden: the grid carries the key without showing it.
    for (const TCol &c :
         {TCol{"id", "", false}, TCol{"CODECLIENT", "Code", true},
          TCol{"RAISONSOCIALE", "Raison sociale", true}, TCol{"OBSERVATION", "Observation", true}}) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(c.Nom);
        col.Title = QString::fromUtf8(c.Titre);
        col.Visible = c.Visible;
    }
}

void TFrKvUserEditgroup::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    FOnglets->SetItemIndex(0);
    Actualiser(InfoParams()->Id());
    SetModifiedByUser(false);
}

// ---------------------------------------------------------------------------------------------
// Loading

bool TFrKvUserEditgroup::NouvelUtilisateur() const {
    // Holds from the Append in Actualiser for as long as the new row stays in insert state.
    return FUser.State() == dsInsert;
}

// Loads the record and every unbound control. The order counts: the row is opened first, each
// combo is filled before its selection is looked up, and the password is read once the username is
// known. The guard covers the inner block only, so it is released before ActiverOk.
void TFrKvUserEditgroup::Actualiser(const TGUID &AId) {
    {
        const TDataChgGuard g(CompteurDataChg());
        // An empty AId falls back on the id in InfoParams; when that is empty too, the frame
        // starts a new user.
        const TGUID id = !AId.IsEmpty() ? AId : InfoParams()->Id();
        FUser.Close();
        TKvPgParam *pid = FUser.ParamByName(QStringLiteral("id"));
        if (id.IsEmpty())
            pid->SetNull();
        else
            pid->SetAsGuid(id);
        FUser.Open();
        // These two flags record whether the stored row had its own name and function. While they
        // are false, the login name may be copied into nom and the group's name into fonction.
        // They are read before Append, so a new user starts with both false.
        FflgName = !FUser.FieldByName(QStringLiteral("nom"))->AsString().isEmpty();
        FflgFonction = !FUser.FieldByName(QStringLiteral("fonction"))->AsString().isEmpty();
        if (FUser.IsEmpty() || FUser.FieldByName(QStringLiteral("id"))->IsNull()) {
            // Append triggers UserAfterInsert, so the defaults are already in the row when the
            // controls are filled below.
            FUser.Append();
            FUsernameInitial.clear();
        } else {
            // The name the login is known by until the next successful save; SauverFiche compares
            // with it to detect a renaming. For a new user it is empty, which rules a renaming
            // out.
            FUsernameInitial = FUser.FieldByName(QStringLiteral("username"))->AsString();
        }
        const TField *cession = FUser.FieldByName(QStringLiteral("cessionuser"));
        // NULL becomes -1 and falls outside the range, so it shows the first choice; 2 shows the
        // third, and a stored 5 also shows the first. Only the display is adjusted, the field is
        // left as it is.
        const int ic = cession->IsNull() ? -1 : cession->AsInteger();
        FTypeCessionUser->SetItemIndex(ic >= 0 && ic <= 2 ? ic : 0);

        RemplirGroupes();
        if (FUser.FieldByName(QStringLiteral("usergroup_id"))->IsNull() && FcbChoixGrp->ItemIndex() >= 0) {
            EditerLigne();
            FUser.FieldByName(QStringLiteral("usergroup_id"))->SetAsGuid(GroupeChoisi());
            CopierDefautsGroupe();
        }

        RemplirCombo(Fmagazin, QStringLiteral("select a.id, a.NOM from MAGAZIN a order by a.NOM"));
        RemplirCombo(FArtdepot, QStringLiteral("select a.id, a.NOM from ARTDEPOT a order by a.NOM"));
        RemplirCombo(FCatClients,
                     QStringLiteral("select c.id, c.CATEGORIE from CATCLIENT c where c.TYPEX = 1 "
                                    "order by c.CATEGORIE"));
        // Has to follow RemplirCombo, because the selection is found by comparing the field with
        // the uuids already in the list.
        MontrerColonne(Fmagazin, QStringLiteral("mag_id"));
        MontrerColonne(FArtdepot, QStringLiteral("artdepot_id"));
        MontrerColonne(FCatClients, QStringLiteral("catclient_id"));
        const TField *commercial = FUser.FieldByName(QStringLiteral("commercial_id"));
        if (commercial->IsNull())
            FCommerciale->Clear();
        else
            FCommerciale->SetKeyFieldValue(GuidToText(commercial->AsGuid()));

        FPeriodes->BeginUpdate();
        FPeriodes->ClearItems();
        FPeriodesChoix.clear();
        {
            auto q = TKvPgSql::CreateRead(
                FUser.Database(), QStringLiteral("select P.id, p.NOM, P.DATEDEB, P.DATEFIN, P.ACTIF, "
                                                 "P.CLOTURE from PERIODECLOTURES p order by p.DATEDEB"));
            q->Execute();
            for (; !q->Eof(); q->Next()) {
                TPeriodeChoix c;
                // The flags carry the absence of a date; the 0 put in Debut or Fin is mere filler
                // and must not be read when its flag is set.
                c.DebutNul = q->AsIsNull(2);
                c.FinNul = q->AsIsNull(3);
                c.Debut = c.DebutNul ? 0 : q->AsDateTime(2);
                c.Fin = c.FinNul ? 0 : q->AsDateTime(3);
                // Pushed together with the combo item, so the index chosen in FPeriodes is also
                // the index in FPeriodesChoix.
                FPeriodesChoix.push_back(c);
                FPeriodes->AddItem(q->AsString(1), q->AsUuid(0));
            }
        }
        // No period is preselected: the list is a shortcut for filling the two dates, and the row
        // does not record which period was used.
        FPeriodes->SetItemIndex(-1);
        FPeriodes->EndUpdate();

        const TField *info = FUser.FieldByName(QStringLiteral("info"));
        // setText() emits textChanged; under the guard, EditjsonInfoChange does not mistake it for
        // an edit.
        FEditjsonInfo->setText(info->IsNull() ? QString() : info->AsString());
        FEditjsonInfo->setModified(false);

        ChargerMotDePasse();
        // ActiverOk refuses an empty function, so the group's name is proposed. FflgFonction is
        // not touched, so if it is false a later change of group can still replace this proposal.
        if (FUser.FieldByName(QStringLiteral("fonction"))->AsString().isEmpty() &&
            FcbChoixGrp->ItemIndex() >= 0) {
            EditerLigne();
            FUser.FieldByName(QStringLiteral("fonction"))->SetAsString(FcbChoixGrp->currentText());
        }
        LibellesCases();
        AfficherPeriode();
    }
    ActiverOk();
    // The defaults written above may have put the row in edit mode; clearing the mark here keeps
    // them from counting as the user's changes.
    SetModifiedByUser(false);
}

// Runs inside Append and gives a new row its starting values. It takes its own guard, so it holds
// whether or not the caller has one.
void TFrKvUserEditgroup::UserAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    auto f = [this](const char *n) { return FUser.FieldByName(QLatin1String(n)); };
    // Takes over the group still selected in the combo, if there is one; RemplirGroupes then finds
    // it in the field and keeps it.
    if (FcbChoixGrp->ItemIndex() >= 0)
        f("usergroup_id")->SetAsGuid(GroupeChoisi());
    f("actif")->SetAsBoolean(true);
    f("administrateur")->SetAsBoolean(false);
    // Going by the captions, true is the restrictive value: a new user may not change the entry
    // date until the flag is cleared.
    f("notmodifdate")->SetAsBoolean(true);
    f("autoristockneg")->SetAsBoolean(false);
    f("controleurcession")->SetAsBoolean(false);
    f("suivigps")->SetAsBoolean(false);
    f("nbjours")->SetAsInteger(0);
    f("cessionuser")->SetAsInteger(0);
    f("platform")->SetAsString(QStringLiteral("VELMOR7"));
    f("connecte")->SetAsBoolean(false);
}

// May be called before any write. A row already in edit or insert state is left alone, so a new
// row remains an insert and NouvelUtilisateur() remains true.
void TFrKvUserEditgroup::EditerLigne() {
    if (FUser.State() != dsEdit && FUser.State() != dsInsert)
        FUser.Edit();
}

TGUID TFrKvUserEditgroup::GroupeChoisi() const {
    return UserEdGuidItem(FcbChoixGrp, FcbChoixGrp->ItemIndex());
}

// Reloads the groups while keeping the row's own one selected. With groups A, B and C and a row in
// B, trouve is 1. If B no longer exists, index 0 is selected and the row moves to A.
void TFrKvUserEditgroup::RemplirGroupes() {
    const TDataChgGuard g(CompteurDataChg());
    FcbChoixGrp->BeginUpdate();
    FcbChoixGrp->ClearItems();
    // Without an open dataset there is no field to read, and the empty uuid matches no group.
    const TGUID groupe =
        FUser.Active() ? FUser.FieldByName(QStringLiteral("usergroup_id"))->AsGuid() : TGUID();
    int trouve = -1;
    {
        auto q = TKvPgSql::CreateRead(FUser.Database(),
                                      QStringLiteral("select id, nom from usergroups order by nom"));
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            const TGUID id = q->AsUuid(0);
            const int i = FcbChoixGrp->AddItem(q->AsString(1), id);
            if (!groupe.IsEmpty() && id == groupe)
                trouve = i;
        }
    }
    FcbChoixGrp->SetItemIndex(trouve);
    if (trouve < 0 && FcbChoixGrp->ItemCount() > 0) {
        FcbChoixGrp->SetItemIndex(0);
        // The fallback choice is written to the row as well, so that the combo and usergroup_id
        // agree.
        if (FUser.Active()) {
            EditerLigne();
            FUser.FieldByName(QStringLiteral("usergroup_id"))->SetAsGuid(GroupeChoisi());
        }
    }
    FcbChoixGrp->EndUpdate();
}

// Replaces the user's date and stock flags, period, number of days and depot by those of the group
// named in usergroup_id. The field must therefore be set before the call. Values the user had for
// these columns are overwritten.
void TFrKvUserEditgroup::CopierDefautsGroupe() {
    const TField *g = FUser.FieldByName(QStringLiteral("usergroup_id"));
    if (g->IsNull())
        return;
    const TDataChgGuard guard(CompteurDataChg());
    auto q = TKvPgSql::CreateRead(
        FUser.Database(),
        QStringLiteral("select NOTMODIFDATE, AUTORISTOCKNEG, PERIODEDEB, PERIODEFIN, NBJOURS, "
                       "artdepot_id, nom from USERGROUPS where id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(g->AsGuid());
    q->Execute();
    // Leaves before EditerLigne, so a group that is not found leaves the row untouched.
    if (q->Eof())
        return;
    EditerLigne();
    auto f = [this](const char *n) { return FUser.FieldByName(QLatin1String(n)); };
    f("notmodifdate")->SetAsBoolean(q->AsBoolean(0));
    f("autoristockneg")->SetAsBoolean(q->AsBoolean(1));
    // The numbers are positions in the select list: 2 is PERIODEDEB and 3 is PERIODEFIN. A NULL in
    // the group clears the user's date instead of leaving the old one.
    for (int i : {2, 3}) {
        TField *d = f(i == 2 ? "periodedeb" : "periodefin");
        if (q->AsIsNull(i))
            d->Clear();
        else
            d->SetAsDateTime(q->AsDateTime(i));
    }
    f("nbjours")->SetAsInteger(q->AsIsNull(4) ? 0 : q->AsInt32(4));
    if (q->AsIsNull(5))
        f("artdepot_id")->Clear();
    else
        f("artdepot_id")->SetAsGuid(q->AsUuid(5));
    // This combo is unbound and would go on showing the previous depot.
    MontrerColonne(FArtdepot, QStringLiteral("artdepot_id"));
    // A function the user already had is kept; otherwise the field follows the name of the group.
    if (!FflgFonction)
        f("fonction")->SetAsString(q->AsString(6));
    LibellesCases();
    AfficherPeriode();
}

// The query must return the uuid first and the text second. No item is selected here;
// MontrerColonne does that afterwards.
void TFrKvUserEditgroup::RemplirCombo(TKvComboBox *ACombo, const QString &ASql) {
    ACombo->BeginUpdate();
    ACombo->ClearItems();
    auto q = TKvPgSql::CreateRead(FUser.Database(), ASql);
    q->Execute();
    for (; !q->Eof(); q->Next())
        ACombo->AddItem(q->AsString(1), q->AsUuid(0));
    ACombo->EndUpdate();
}

// Selects the item whose uuid is in the column. NULL, or a uuid that is not in the list, gives
// index -1, meaning no selection.
void TFrKvUserEditgroup::MontrerColonne(TKvComboBox *ACombo, const QString &AColumn) {
    const TDataChgGuard g(CompteurDataChg());
    const TField *f = FUser.FieldByName(AColumn);
    int index = -1;
    if (!f->IsNull()) {
        const TGUID id = f->AsGuid();
        // The test on index ends the loop at the first match.
        for (int i = 0; i < ACombo->ItemCount() && index < 0; ++i)
            if (UserEdGuidItem(ACombo, i) == id)
                index = i;
    }
    ACombo->SetItemIndex(index);
}

// Reads the stored password value from the users table, through the session's IBParam connection
// and not that of FUser. A row there is found by dossier number and login name, without regard to
// case.
void TFrKvUserEditgroup::ChargerMotDePasse() {
    // Cleared first, so that moving to another user never leaves the previous user's value in
    // place, even on the early return.
    FMotdepasse.clear();
    const QString user = FUser.FieldByName(QStringLiteral("username"))->AsString();
    if (user.isEmpty())
        return;
    TInfoUserDossier *session = InfoUserDossier();
    // The dossier number is half of the search key, so without one the method throws rather than
    // search.
    if (session->IdDossier() == 0)
        throw Exception(QStringLiteral("Nom du dossier manquant"));
    auto q = TKvPgSql::CreateRead(session->IBParam(),
                                  QStringLiteral("select MOTDEPASSE from users where catDossier = :id and "
                                                 "upper(username) = upper(:usr)"));
    q->ParamByName(QStringLiteral("id"))->SetAsInteger(session->IdDossier());
    q->ParamByName(QStringLiteral("usr"))->SetAsString(user);
    q->Execute();
    if (!q->Eof())
        FMotdepasse = q->AsString(0);
    // The known password stays here; the boxes are only for a new one.
    const TDataChgGuard g(CompteurDataChg());
    Fpasswrd->clear();
    FCofMotdepasse->clear();
}

// Brings the boxes, captions and tooltips in line with the row. With actif true the box is checked
// and reads "Compte est activé pour cet utilisateur"; a NULL is shown like false.
void TFrKvUserEditgroup::LibellesCases() {
    const TDataChgGuard g(CompteurDataChg());
    for (const TUserEdCase &c : UserEdCases) {
        TKvCheckBox *b = Case(QLatin1String(c.Colonne));
        const TField *f = FUser.FieldByName(QLatin1String(c.Colonne));
        const bool v = !f->IsNull() && f->AsBoolean();
        b->setChecked(v);
        const QString texte = QString::fromUtf8(v ? c.Vrai : c.Faux);
        b->setText(texte);
        b->setToolTip(texte);
    }
}

// Shows the end date once a start date is set, and the number of days when there is none; the two
// are never made visible together.
void TFrKvUserEditgroup::AfficherPeriode() {
    const bool debut = !FUser.FieldByName(QStringLiteral("periodedeb"))->IsNull();
    FItmPeriodeFin->SetVisible(debut);
    FItmNbJours->SetVisible(!debut);
}

// ---------------------------------------------------------------------------------------------
// State of "Ok"

void TFrKvUserEditgroup::ActiverOk() {
    // The tests read the dataset rather than the editors, except for the group and the passwords,
    // so what was typed must have reached the fields to count.
    bool ok = FcbChoixGrp->ItemIndex() >= 0 && FUser.Active() &&
              !FUser.FieldByName(QStringLiteral("fonction"))->AsString().isEmpty() &&
              !FUser.FieldByName(QStringLiteral("nom"))->AsString().isEmpty();
    const QString p = Fpasswrd->text(), c = FCofMotdepasse->text();
    // With both boxes empty the answer depends on MotDePasseConnu(). As soon as one holds text
    // they must be equal: "abc" and "" disable Ok, "abc" and "abc" allow it if the tests above
    // passed.
    if (p.isEmpty() && c.isEmpty())
        ok = ok && MotDePasseConnu(); // the password the user logs in with is kept
    else
        ok = ok && p == c;
    FbtOk->setEnabled(ok);
}

// ---------------------------------------------------------------------------------------------
// Edits

void TFrKvUserEditgroup::cbChoixGrpPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    {
        // Several fields and controls change below; the guard keeps handlers that test flgDataChg
        // from treating them as separate edits.
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        TField *f = FUser.FieldByName(QStringLiteral("usergroup_id"));
        const TGUID id = GroupeChoisi();
        if (id.IsEmpty())
            f->Clear();
        else
            f->SetAsGuid(id);
        // Comes after the field is written, because CopierDefautsGroupe takes the group from
        // usergroup_id and not from the combo.
        CopierDefautsGroupe();
    }
    SetModifiedByUser(true);
    ActiverOk();
}

void TFrKvUserEditgroup::editgroupeClick() {
    const TGUID groupe = FUser.FieldByName(QStringLiteral("usergroup_id"))->AsGuid();
    bool confirme = false;
    Formes().execute(
        FormeClasseOf<TFoKvEditAccessGroup>(), [&](TCustomInfoParams &p) { p.SetId(groupe); },
        [&](TCustomInfoParams &) { confirme = true; });
    // Groups may have been changed in that window, so the list is read again. RemplirGroupes looks
    // for the row's current group, so the selection is kept if that group still exists.
    if (confirme)
        RemplirGroupes();
    ActiverOk();
}

void TFrKvUserEditgroup::UsernamePropertiesChange() {
    if (flgDataChg())
        return;
    // As long as the user has no name of their own, nom follows the login: typing DUPONT gives the
    // name DUPONT. FflgName is not set here, so the copy goes on with each letter.
    if (!FflgName) {
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        FUser.FieldByName(QStringLiteral("nom"))->SetAsString(FUsername->text());
    }
    ActiverOk();
}

void TFrKvUserEditgroup::UsernamePropertiesEditValueChanged() {
    // Only for a user being created: once InfoParams holds an id, the name typed belongs to a
    // known row and is not searched for.
    if (flgDataChg() || !InfoParams()->Id().IsEmpty())
        return;
    const QString nom = FUsername->text();
    if (nom.isEmpty())
        return;
    auto q = TKvPgSql::CreateRead(FUser.Database(), QStringLiteral("SELECT U.id, U.DATECREATION, U.NOM FROM "
                                                                   "UTILISATEURS U where UPPER(U.USERNAME) = "
                                                                   "UPPER(:USR)"));
    q->ParamByName(QStringLiteral("USR"))->SetAsString(nom);
    q->Execute();
    if (q->Eof())
        return;
    const TGUID id = q->AsUuid(0);
    q->Close();
    // Switch to the existing user rather than make a second one of the same name.
    InfoParams()->SetId(id);
    // Reloads the frame on the row found. InfoParams now has its id, so the test at the top makes
    // later calls return at once.
    Actualiser(id);
}

void TFrKvUserEditgroup::passwrdPropertiesChange() {
    // Nothing is written to the row and the frame is not marked modified: a typed password only
    // affects whether Ok is available until SauverFiche uses it.
    ActiverOk();
}

void TFrKvUserEditgroup::CofMotdepassePropertiesChange() {
    ActiverOk();
}

void TFrKvUserEditgroup::NomPropertiesChange() {
    if (flgDataChg())
        return;
    // Typing a name stops the copying from the login; emptying the box lets it start again.
    FflgName = !FNom->text().isEmpty();
    ActiverOk();
}

void TFrKvUserEditgroup::FonctionPropertiesChange() {
    if (flgDataChg())
        return;
    // Has the same role for the function: once it is true, CopierDefautsGroupe no longer replaces
    // the text by the group's name.
    FflgFonction = !FFonction->text().isEmpty();
    ActiverOk();
}

void TFrKvUserEditgroup::cbModifDateSaisePropertiesEditValueChanged(TKvCheckBox *ABox) {
    if (flgDataChg() || !ABox)
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        // The box's object name is its column name, so one handler serves all six flags.
        FUser.FieldByName(ABox->objectName())->SetAsBoolean(ABox->isChecked());
        // Gives the box the caption for its new state, since the text depends on the value.
        LibellesCases();
    }
    SetModifiedByUser(true);
}

void TFrKvUserEditgroup::TypeCessionUserPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        // The index is the stored value. No selection, -1, is stored as 0.
        FUser.FieldByName(QStringLiteral("cessionuser"))
            ->SetAsInteger(std::max(0, FTypeCessionUser->ItemIndex()));
    }
    SetModifiedByUser(true);
}

// Common part of the store, depot and client-category handlers: writes the chosen uuid to the
// column, or NULL when the item has none. The block ends the guard before the frame is marked
// modified.
void TFrKvUserEditgroup::ChoixCombo(TKvComboBox *ACombo, const QString &AColumn) {
    if (flgDataChg())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        TField *f = FUser.FieldByName(AColumn);
        const TGUID id = UserEdGuidItem(ACombo, ACombo->ItemIndex());
        if (id.IsEmpty())
            f->Clear();
        else
            f->SetAsGuid(id);
    }
    SetModifiedByUser(true);
}

void TFrKvUserEditgroup::magazinPropertiesSelectRecord() {
    ChoixCombo(Fmagazin, QStringLiteral("mag_id"));
}

void TFrKvUserEditgroup::ArtdepotPropertiesSelectRecord() {
    ChoixCombo(FArtdepot, QStringLiteral("artdepot_id"));
}

void TFrKvUserEditgroup::CatClientsPropertiesSelectRecord() {
    ChoixCombo(FCatClients, QStringLiteral("catclient_id"));
}

void TFrKvUserEditgroup::CommercialePropertiesSelectRecord() {
    if (flgDataChg())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        TField *f = FUser.FieldByName(QStringLiteral("commercial_id"));
        // The grid returns its key as a variant, turned into a uuid here; clearing the choice is
        // expected to give an empty one, stored as NULL.
        const TGUID id = VarVersGuid(FCommerciale->KeyFieldValue());
        if (id.IsEmpty())
            f->Clear();
        else
            f->SetAsGuid(id);
    }
    SetModifiedByUser(true);
}

void TFrKvUserEditgroup::PeriodesPropertiesSelectRecord() {
    if (flgDataChg())
        return;
    const int i = FPeriodes->ItemIndex();
    // Protects the access to FPeriodesChoix below, including index -1 when nothing is selected.
    if (i < 0 || i >= int(FPeriodesChoix.size()))
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        // Both dates are replaced together, and a missing one becomes NULL, so no date of the
        // earlier choice remains.
        const TPeriodeChoix &c = FPeriodesChoix[size_t(i)];
        TField *deb = FUser.FieldByName(QStringLiteral("periodedeb"));
        TField *fin = FUser.FieldByName(QStringLiteral("periodefin"));
        if (c.DebutNul)
            deb->Clear();
        else
            deb->SetAsDateTime(c.Debut);
        if (c.FinNul)
            fin->Clear();
        else
            fin->SetAsDateTime(c.Fin);
        AfficherPeriode();
    }
    SetModifiedByUser(true);
}

void TFrKvUserEditgroup::PeriodeDebPropertiesEditValueChanged(TKvDateTimeEdit *ASender) {
    if (flgDataChg() || !ASender)
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        // ASender is one of the two period editors, named periodedeb and periodefin like their
        // columns.
        TField *f = FUser.FieldByName(ASender->objectName());
        // An invalid variant stands for an empty box. Emptying periodedeb therefore clears both
        // columns, and AfficherPeriode then shows the number of days in place of the end date.
        const QVariant v = ASender->EditValue();
        if (v.isValid())
            f->SetAsDateTime(v.toDouble());
        else
            f->Clear();
        // An open period has no end either.
        if (!v.isValid())
            FUser.FieldByName(QStringLiteral("periodefin"))->Clear();
        AfficherPeriode();
    }
    SetModifiedByUser(true);
}

void TFrKvUserEditgroup::EditjsonInfoChange() {
    if (flgDataChg())
        return;
    // The mark is what gets the text saved: SauverFiche copies the editor into the info field only
    // when the frame is modified.
    SetModifiedByUser(true);
}

// Posts 1 when the JSON editor gains focus, and EditjsonInfoExit posts 0 when it loses it, so the
// two must stay paired. A frame without a host window posts nothing.
void TFrKvUserEditgroup::EditjsonInfoEnter() {
    if (TFoBase *w = HostWindow())
        w->Messenger()->Post(WM_DESACTIVER_RACCOURCIS, 1);
}

void TFrKvUserEditgroup::EditjsonInfoExit() {
    if (TFoBase *w = HostWindow())
        w->Messenger()->Post(WM_DESACTIVER_RACCOURCIS, 0);
}

bool TFrKvUserEditgroup::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == FEditjsonInfo) {
        if (AEvent->type() == QEvent::FocusIn)
            EditjsonInfoEnter();
        else if (AEvent->type() == QEvent::FocusOut)
            EditjsonInfoExit();
    }
    // The event is only observed; passing it on to the base class lets the editor handle its focus
    // as usual.
    return TFrBaseFiche::eventFilter(AWatched, AEvent);
}

// In a window, Ok goes through the window's own validation; a frame without one uses BoutonOk()
// directly.
void TFrKvUserEditgroup::btOkClick() {
    if (TFoBase *w = HostWindow())
        w->btValiderClick();
    else
        BoutonOk();
}

// ---------------------------------------------------------------------------------------------
// Save

bool TFrKvUserEditgroup::SauverFiche() {
    // Worked out again here, because a save can be started by something other than the Ok button.
    ActiverOk();
    if (!FbtOk->isEnabled()) {
        InfoParams()->flgError = true;
        Prompts::ShowError(QStringLiteral("Mot de passe incorrect"));
        return false;
    }
    if (ModifiedByUser()) {
        const TDataChgGuard g(CompteurDataChg());
        EditerLigne();
        // The JSON editor is unbound, so its text enters the row here, just before the save.
        FUser.FieldByName(QStringLiteral("info"))->SetAsString(FEditjsonInfo->text().trimmed());
    }
    // The name and the active flag are copied before the save; the steps after it use these copies
    // rather than the dataset, which may be closed and reopened in between.
    const QString U = FUser.FieldByName(QStringLiteral("username"))->AsString();
    const bool actif = FUser.FieldByName(QStringLiteral("actif"))->AsBoolean();
    // The flag is reset so that the test after the call reflects this save and not an earlier
    // failure.
    InfoParams()->flgError = false;
    const bool result = TFrBaseFiche::SauverFiche();
    if (InfoParams()->flgError)
        return false;

    // The row's id: a new row is read back by its name (unique without regard to case), since
    // the dataset's own parameter still designates no row.
    TGUID id =
        FUser.Active() && !FUser.IsEmpty() ? FUser.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    if (id.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(
            FUser.Database(),
            QStringLiteral("select id from utilisateurs where upper(username) = upper(:u)"));
        q->ParamByName(QStringLiteral("u"))->SetAsString(U);
        q->Execute();
        if (!q->Eof())
            id = q->AsUuid(0);
        q->Close();
        if (!id.IsEmpty()) {
            const TDataChgGuard g(CompteurDataChg());
            // Reopens the dataset on the row just created, so that it now designates that user.
            // The guard keeps the refreshed values from counting as edits.
            FUser.Close();
            FUser.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            FUser.Open();
        }
    }
    // The window that opened this record reads the id back from here, and the username handler
    // uses it to tell a known user from a new one.
    InfoParams()->SetId(id);

    // The login row and the role get the same verifier: a new password typed, or the one kept.
    const QString P = TScramVerifier::ForStorage(Fpasswrd->text().isEmpty() ? FMotdepasse : Fpasswrd->text());
    TInfoUserDossier &session = *InfoUserDossier();
    try {
        // A change of letter case is not a renaming: "Dupont" to "DUPONT" gives false, "DUPONT" to
        // "DURAND" gives true. A new user has no initial name and also gives false.
        const bool renomme =
            !FUsernameInitial.isEmpty() && FUsernameInitial.compare(U, Qt::CaseInsensitive) != 0;
        // The login row is stored by name, so the one under the old name has to be removed as well
        // as the new one written.
        if (renomme)
            session.DeleteParamUserFromDataBase(FUsernameInitial);
        session.SaveParamUserToDataBase(U, P);
        // The login row is written in both cases; the role depends on the flag. An active user's
        // role is set up with the same P, while an inactive user's access is withdrawn.
        if (actif) {
            CreateUserInDataBase(session, U, P, QString());
            // The old name is withdrawn only after the new one has been set up.
            if (renomme)
                RetirerConnexionUtilisateur(session, id, FUsernameInitial, QString());
        } else {
            RetirerConnexionUtilisateur(session, id, QString(), QString());
            // The connections still open under the old name are the same user's.
            if (renomme)
                RetirerConnexionUtilisateur(session, id, FUsernameInitial, QString());
        }
        // Reached only when every step above succeeded. After a failure the old name is kept, so a
        // second attempt still sees the renaming and repeats the removal. After a success, another
        // save compares with the new name.
        FUsernameInitial = U;
        FMotdepasse = P;
    } catch (const std::exception &e) {
        // The utilisateurs row has already gone through its save at this point; the message
        // concerns the login part. The flag and the false result tell the caller that the whole
        // operation did not succeed.
        InfoParams()->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvUserEditgroup.SauverFiche"));
        Prompts::ShowError(QStringLiteral("Le mot de passe de ") + U +
                           QStringLiteral(" n'a pas été enregistré :\r\n") + MessageUtilisateur(e));
        return false;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvUserEditGroup::TFoKvUserEditGroup(QWidget *aOwner) : TFoBase(aOwner) {
    setObjectName(QStringLiteral("FoKvUserEditGroup"));
    setWindowTitle(QStringLiteral("Edition d'un utilisateur"));
    resize(560, 520);
}

// The frame is the same for any parameters: a new and an existing user differ only by the id that
// Actualiser finds.
TFrBaseFicheClass TFoKvUserEditGroup::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvUserEditgroup>();
}

void TFoKvUserEditGroup::FormCreate() {
    TFoBase::FormCreate();
    // The frame's own "Ok" saves and closes.
    ItmValider()->SetVisible(false);
}

namespace {
// Registers the window class under its uuid together with its parameter class, without a call from
// the code above.
const TInscription gInscriptionUserEditGroup([] {
    InscrireFenetre("{2B333A2E-88CE-4720-8AA5-4AA6D30A8689}", FormeClasseOf<TFoKvUserEditGroup>(),
                    InfoParamsClassOf<TCustomInfoParams>(), true);
});
} // namespace
