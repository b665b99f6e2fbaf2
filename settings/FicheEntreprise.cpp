/*
 * Builds a tabbed page over one company row, its three logo rows and a tick list of stores, then
 * loads and saves them. Text editors are bound to the company's columns by name, while the ticks
 * are turned into one text field, magsynchro. Loading opens the company first, because the logo
 * queries need its id, and reads magsynchro before filling the list, because the ticks depend on
 * it. Saving follows the same order: the base save handles the company, then the logos are
 * written. While the change counter is raised, the list's change handler does nothing, so filling
 * the list does not rewrite the row.
 */
#include "settings/FicheEntreprise.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7PopupMenuImages.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/CheckListBox.h"
#include "platform/editors/Editors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QPushButton>

namespace {

// Longueur is the maximum text length the editor accepts: 512 for names, addresses and labels, 45
// for the others.
struct TChampEntreprise {
    const char *Nom;  // the editor's name
    const char *Hint; // UTF-8
    int Longueur;
};

// Only %1, the logo number from 1 to 3, is put into the text; :entreprise_id stays a parameter
// that OuvrirLogo sets before opening. The blank at the end of the second piece separates "=" from
// the number.
const char *const SqlLogoSelect = "SELECT id, entreprise_id, image FROM entreprise_media WHERE entreprise_id "
                                  "= :entreprise_id AND logo_no = "
                                  "%1\r\n";
// The image and the company id come from the row being inserted, the logo number from the text,
// and RETURNING id hands back the key that later updates and deletes use in their WHERE.
const char *const SqlLogoInsert = "INSERT INTO entreprise_media (entreprise_id, logo_no, image) VALUES "
                                  "(:entreprise_id, %1, :image) RETURNING "
                                  "id\r\n";

} // namespace

TFrKvFicheEntreprise::TFrKvFicheEntreprise(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheEntrepriseInfoParams>()), FSrc(&FEntreprise) {
    FEntreprise.SetName(QStringLiteral("Entreprise"));
    FEntreprise.SetKeyFieldName(QStringLiteral("id"));
    // Index i serves logo number i + 1 throughout: dataset, data source, editor and menu at index
    // 0 all belong to logo_no 1. The data sources are linked before Construire binds the image
    // editors to them.
    for (int i = 0; i < 3; ++i) {
        FLogos[size_t(i)].SetName(QStringLiteral("media_logo%1").arg(i + 1));
        FLogos[size_t(i)].SetKeyFieldName(QStringLiteral("id"));
        FSrcLogos[size_t(i)].SetDataSet(&FLogos[size_t(i)]);
    }
    Construire();
}

TFrKvFicheEntreprise::~TFrKvFicheEntreprise() {
    // The editors go with the frame's widgets, after the datasets they are bound to.
    for (TKvImageEdit *e : FEditLogos)
        if (e)
            e->SetDataBinding(nullptr, QString());
    for (TKvTextEdit *e : FEditeurs)
        e->SetDataBinding(nullptr, QString());
}

void TFrKvFicheEntreprise::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    FOnglets = root->AddGroup(QStringLiteral("grpOnglets"));
    FOnglets->SetShowCaption(false);
    FOnglets->SetDirection(ldTabbed);
    FOnglets->SetAlignHorz(ahClient);
    FOnglets->SetAlignVert(avClient);

    // Creates an editor, binds it and adds it to the group. The column is the name in lower case,
    // so "Nom1" edits nom1 and "LIB3" edits lib3; a name given here must therefore match a column
    // of the company query. A null caption hides the item's caption.
    auto editeur = [this](TLayoutGroup *AGroupe, const TChampEntreprise &c, const char *ACaption) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(c.Nom));
        e->setToolTip(QString::fromUtf8(c.Hint));
        e->setMaxLength(c.Longueur);
        e->SetDataBinding(&FSrc, QString::fromLatin1(c.Nom).toLower());
        TLayoutItem *it =
            AGroupe->AddItem(QStringLiteral("itm") + QLatin1String(c.Nom), e, QString::fromUtf8(ACaption));
        it->SetShowCaption(ACaption != nullptr);
        it->SetAlignHorz(ahClient);
        // The destructor unbinds the editors through this list and Editeur searches it, so an
        // editor left out would miss both.
        FEditeurs << e;
        return e;
    };
    auto groupe = [](TLayoutGroup *AParent, const char *ANom, const char *ACaption) {
        TLayoutGroup *g = AParent->AddGroup(QLatin1String(ANom), QString::fromUtf8(ACaption));
        g->SetAlignHorz(ahClient);
        return g;
    };

    // Civil information: names, addresses, then the four columns of contacts.
    TLayoutGroup *civil = groupe(FOnglets, "tabCivil", "Informations civiles");
    TLayoutGroup *noms = groupe(civil, "grpNoms", "Nom de l'entreprise");
    editeur(noms, {"Nom1", "Nom principal de l'entreprise", 512}, nullptr);
    editeur(noms, {"Nom2", "Deuxième Nom de l'entreprise", 512}, nullptr);
    editeur(noms, {"Nom3", "Troisième Nom de l'entreprise", 512}, nullptr);
    TLayoutGroup *adresses = groupe(civil, "grpAdresses", "Adresse de l'entreprise");
    editeur(adresses, {"Adresse1", "Adresse de l'entreprise", 512}, nullptr);
    editeur(adresses, {"Adresse2", "Deuxième adresse de l'entreprise", 512}, nullptr);
    editeur(adresses, {"Adresse3", "Troisième adresse de l'entreprise", 512}, nullptr);
    TLayoutGroup *contacts = civil->AddLigne(QStringLiteral("grpContacts"));
    contacts->SetAlignHorz(ahClient);
    const struct {
        const char *Prefixe, *Caption, *Hints[3];
    } colonnes[] = {
        {"Tel",
         "Tél",
         {"Téléphone de l'entreprise", "Deuxième téléphone de l'entreprise",
          "Troisième téléphone de l'entreprise"}},
        {"Fax",
         "Fax",
         {"Fax de l'entreprise", "Deuxième fax de l'entreprise", "Troisième fax de l'entreprise"}},
        {"Email",
         "E-mail",
         {"E-mail de l'entreprise", "Deuxième E-mail de l'entreprise", "Troisième E-mail de l'entreprise"}},
        {"Web",
         "Adresse web",
         {"Adresse web de l'entreprise", "Deuxième adresse web de l'entreprise",
          "Troisième adresse web de l'entreprise"}},
    };
    for (const auto &col : colonnes) {
        TLayoutGroup *g = contacts->AddGroup(QStringLiteral("grp") + QLatin1String(col.Prefixe),
                                             QString::fromUtf8(col.Caption));
        g->SetAlignHorz(ahClient);
        for (int i = 0; i < 3; ++i) {
            // Prefix and number make the name: "Tel" with i = 0 gives "Tel1", bound to tel1. The
            // byte array must outlive the call, since the struct only holds a pointer to its
            // characters; editeur copies them into strings.
            const QByteArray nom = QByteArray(col.Prefixe) + QByteArray::number(i + 1);
            editeur(g, {nom.constData(), col.Hints[i], 45}, nullptr);
        }
    }

    // Fiscal information and bank references.
    TLayoutGroup *fiscal = groupe(FOnglets, "tabFiscal", "Informations fiscales");
    TLayoutGroup *ids = groupe(fiscal, "grpFiscal", "Informations fiscales");
    editeur(ids, {"Regcom", "registre de commerce", 45}, "R.C");
    editeur(ids, {"Matfiscal", "Numéro d'identifiant fiscal", 45}, "N.I.F");
    editeur(ids, {"Artimpos", "Article d'imposition", 45}, "A.I");
    editeur(ids, {"Nis", "Numéro d'identifiant statistique", 45}, "N.I.S");
    {
        // The editor's name is the Part's, its field the column's.
        TKvTextEdit *capital = editeur(ids, {"CapitalSocial", "Capital social", 45}, "Capital social");
        // Renamed after the binding was made, so the field stays capitalsocial while Editeur finds
        // this editor as "Capital_social".
        capital->setObjectName(QStringLiteral("Capital_social"));
    }
    TLayoutGroup *ribs = groupe(fiscal, "grpRib", "R.I.B");
    editeur(ribs, {"Rib1", "R.I.B de l'entreprise", 45}, nullptr);
    editeur(ribs, {"Rib2", "Deuxième R.I.B de l'entreprise", 45}, nullptr);
    editeur(ribs, {"Rib3", "Troisième R.I.B de l'entreprise", 45}, nullptr);

    // Labels and logos.
    TLayoutGroup *autres = groupe(FOnglets, "tabAutres", "Autres");
    TLayoutGroup *libs = groupe(autres, "grpLibelles", "Libellés");
    for (int i = 1; i <= 5; ++i) {
        const QByteArray nom = "LIB" + QByteArray::number(i);
        editeur(libs, {nom.constData(), "Libellés supplémentaires", 512}, nullptr);
    }
    TLayoutGroup *logos = groupe(autres, "grpLogos", "Logos");
    logos->SetDirection(ldHorizontal);
    const char *const hintsLogos[3] = {"Logo de l'entreprise", "Deuxième logo de l'entreprise",
                                       "Troisième logo de l'entreprise"};
    for (int i = 0; i < 3; ++i) {
        auto *img = new TKvImageEdit;
        img->setObjectName(QStringLiteral("LOGO%1").arg(i + 1));
        img->setToolTip(QString::fromUtf8(hintsLogos[i]));
        img->setMinimumSize(160, 120);
        img->SetCustomMenuCaption(QStringLiteral("Choisir une image"));
        img->SetDataBinding(&FSrcLogos[size_t(i)], QStringLiteral("image"));
        // The frame is the menu's parent, and the click handler keeps a plain pointer to the menu.
        // The action runs through TraiterAction, as the clicks of the two store buttons do.
        auto *menu = new Tkv7PopupMenuImage(this);
        menu->SetImage(img);
        img->OnCustomClick = [menu](QObject *) { TraiterAction([menu] { menu->ChargerImage(); }); };
        TLayoutItem *it = logos->AddItem(QStringLiteral("itmLogo%1").arg(i + 1), img);
        it->SetShowCaption(false);
        it->SetAlignHorz(ahClient);
        FEditLogos[size_t(i)] = img;
        FMenus[size_t(i)] = menu;
    }

    // Synchronised stores.
    TLayoutGroup *mags = groupe(FOnglets, "tabMagasins", "Magasins synchronisés");
    mags->SetAlignVert(avClient);
    FListMagSync = new TKvCheckListBox;
    FListMagSync->setObjectName(QStringLiteral("ListMagSync"));
    FListMagSync->setToolTip(QStringLiteral("Liste des magasins à syncroniser avec stock actuel"));
    // Called for changes made by code as well as by the user; the handler tells them apart by the
    // change counter.
    FListMagSync->OnEditValueChanged = [this](QObject *) { ListMagSyncEditValueChanged(); };
    TLayoutItem *itList =
        mags->AddItem(QStringLiteral("itmListMagSync"), FListMagSync, QStringLiteral("Liste des magasins"));
    itList->SetAlignHorz(ahClient);
    itList->SetAlignVert(avClient);
    TLayoutGroup *boutons = mags->AddLigne(QStringLiteral("grpBoutonsMagasins"));
    FAllSel = new QPushButton(QStringLiteral("Sélectionner tous"));
    FAllSel->setObjectName(QStringLiteral("allSel"));
    FAllSel->setToolTip(QStringLiteral("Tous séléctionner"));
    FAllDesel = new QPushButton(QStringLiteral("Déselectionner tous"));
    FAllDesel->setObjectName(QStringLiteral("alldesel"));
    FAllDesel->setToolTip(QStringLiteral("Tous déselectionner"));
    QObject::connect(FAllSel, &QPushButton::clicked, this,
                     [this] { TraiterAction([this] { allSelClick(); }); });
    QObject::connect(FAllDesel, &QPushButton::clicked, this,
                     [this] { TraiterAction([this] { alldeselClick(); }); });
    boutons->AddItem(QStringLiteral("itmAllSel"), FAllSel)->SetShowCaption(false);
    boutons->AddItem(QStringLiteral("itmAllDesel"), FAllDesel)->SetShowCaption(false);
}

void TFrKvFicheEntreprise::InitComponent() {
    FEntreprise.SetDatabase(GetFactDatabase());
    // The page works on a single row. With an empty table the query gives none, which
    // LigneEntreprise reports and EcrireMagSynchro handles by appending one.
    FEntreprise.SetSQL(QStringLiteral("select *  from ENTREPRISE LIMIT 1\r\n"));
    FEntreprise.SetSQLInsert(QStringLiteral(
        "INSERT INTO entreprise\r\n(iduser_id, datecreation, datemodif, noeud, nom1, nom2, nom3, adresse1, "
        "adresse2\r\n, adresse3, tel1, tel2, tel3, fax1, fax2, fax3, email1, email2, email3, web1, web2\r\n, "
        "web3, capitalsocial, matfiscal, artimpos, regcom, nis, rib1, rib2, rib3, rib4, rib5\r\n, lib1, "
        "lib2, "
        "lib3, lib4, lib5, versionno, newversion, urlnewversion, magsynchro\r\n)\r\nVALUES\r\n(:iduser_id, "
        ":datecreation, :datemodif, :noeud, :nom1, :nom2, :nom3, :adresse1, :adresse2\r\n, :adresse3, :tel1, "
        ":tel2, :tel3, :fax1, :fax2, :fax3, :email1, :email2, :email3\r\n, :web1, :web2, :web3, "
        ":capitalsocial, :matfiscal, :artimpos, :regcom, :nis, :rib1\r\n, :rib2, :rib3, :rib4, :rib5, :lib1, "
        ":lib2, :lib3, :lib4, :lib5, :versionno, :newversion\r\n, :urlnewversion, :magsynchro)\r\nRETURNING "
        "id\r\n"));
    QString update = QStringLiteral("UPDATE entreprise SET\r\n");
    // The statement sets columns that have no editor here too, such as rib4, versionno and noeud.
    // A column added to the table and edited on this page has to be added both here and to the two
    // lists of the insert.
    const char *const colonnes[] = {
        "iduser_id", "datecreation",  "datemodif", "noeud",      "nom1",          "nom2",      "nom3",
        "adresse1",  "adresse2",      "adresse3",  "tel1",       "tel2",          "tel3",      "fax1",
        "fax2",      "fax3",          "email1",    "email2",     "email3",        "web1",      "web2",
        "web3",      "capitalsocial", "matfiscal", "artimpos",   "regcom",        "nis",       "rib1",
        "rib2",      "rib3",          "rib4",      "rib5",       "lib1",          "lib2",      "lib3",
        "lib4",      "lib5",          "versionno", "newversion", "urlnewversion", "magsynchro"};
    // Builds one assignment per column, for example "nom1 = :nom1,"; both %1 marks take the same
    // name. The last one, magsynchro, gets no comma, since WHERE follows it.
    for (size_t i = 0; i < std::size(colonnes); ++i)
        update += QStringLiteral("   %1 = :%1%2\r\n")
                      .arg(QLatin1String(colonnes[i]),
                           i + 1 < std::size(colonnes) ? QStringLiteral(",") : QString());
    update += QStringLiteral("WHERE\r\n(id = :id)\r\n");
    FEntreprise.SetSQLUpdate(update);
    FEntreprise.SetSQLDelete(QStringLiteral("DELETE FROM entreprise\r\nWHERE\r\n(id = :id)\r\n"));
    for (int i = 0; i < 3; ++i) {
        TKvPgDataSet &logo = FLogos[size_t(i)];
        logo.SetDatabase(GetFactDatabase());
        logo.SetSQL(QString::fromLatin1(SqlLogoSelect).arg(i + 1));
        logo.SetSQLInsert(QString::fromLatin1(SqlLogoInsert).arg(i + 1));
        logo.SetSQLUpdate(QStringLiteral(
            "UPDATE entreprise_media SET image = :image, datemodif = CURRENT_TIMESTAMP WHERE id = :id\r\n"));
        logo.SetSQLDelete(QStringLiteral("DELETE FROM entreprise_media WHERE id = :id\r\n"));
    }
}

void TFrKvFicheEntreprise::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    {
        // Selecting the first tab is part of the setup, so it is done with the change counter
        // raised; the data is loaded after that.
        const TDataChgGuard g(CompteurDataChg());
        FOnglets->SetItemIndex(0);
    }
    Actualiser();
}

// True only for a row that has its key. A row just appended still has a null id, so it does not
// count: no logo is opened for it and the page's title stays empty.
bool TFrKvFicheEntreprise::LigneEntreprise() const {
    return FEntreprise.Active() && FEntreprise.RecordCount() > 0 &&
           !FEntreprise.FieldByName(QStringLiteral("id"))->IsNull();
}

void TFrKvFicheEntreprise::Actualiser(const TGUID &) {
    // The counter stays raised for the whole reload, so that neither the reopened datasets nor the
    // refilled list pass for user input. The logos are closed first, as they belong to the row
    // about to be read again.
    const TDataChgGuard g(CompteurDataChg());
    FermerLogos();
    FEntreprise.Close();
    FEntreprise.Open();
    OuvrirLogos();
    LireMagSynchro();
    RemplirMagasins();
    SetModifiedByUser(false);
}

void TFrKvFicheEntreprise::FermerLogos() {
    for (TKvPgDataSet &logo : FLogos)
        logo.Close();
}

void TFrKvFicheEntreprise::OuvrirLogos() {
    for (TKvPgDataSet &logo : FLogos)
        OuvrirLogo(logo);
}

void TFrKvFicheEntreprise::OuvrirLogo(TKvPgDataSet &ALogo) {
    ALogo.Close();
    // Without a saved company there is no id to search by, so the logo dataset stays closed and
    // SauverLogo later skips it.
    if (!LigneEntreprise())
        return;
    ALogo.ParamByName(QStringLiteral("entreprise_id"))
        ->SetAsGuid(FEntreprise.FieldByName(QStringLiteral("id"))->AsGuid());
    ALogo.Open();
    // A logo without a stored row gets a blank one in insert state, so the image editor has a
    // record to fill. If it is never filled, SauverLogo drops it and nothing reaches the table.
    if (ALogo.RecordCount() == 0)
        ALogo.Append();
}

QString TFrKvFicheEntreprise::TexteMagSynchro(const QList<TGUID> &AIds) {
    // No store gives an empty text rather than "()". Two stores give "({id1},{id2})", without
    // blanks.
    if (AIds.isEmpty())
        return QString();
    QStringList parts;
    for (const TGUID &id : AIds)
        parts << GUIDToString(id);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QList<TGUID> TFrKvFicheEntreprise::LireTexteMagSynchro(const QString &ATexte) {
    QString t = ATexte.trimmed();
    // At most one parenthesis is taken off at each end, and each end is tested alone, so a text
    // with only one of them is still read.
    if (t.startsWith(QLatin1Char('(')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char(')')))
        t.chop(1);
    QList<TGUID> ids;
    // For example, "( {id1} , id2, abc, {id1})" gives id1 and id2: the blanks are trimmed, "abc"
    // fails the pattern and the repeated id1 is kept once. The order of first appearance is
    // preserved.
    for (const QString &part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        // Only a GUID's own form: 32 hexadecimal digits with its dashes, braces or not.
        static const QRegularExpression forme(QStringLiteral(
            "^\\{?[0-9A-Fa-f]{8}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{12}\\}?$"));
        TGUID g;
        if (forme.match(p).hasMatch() && TryTextToGuid(p, g) && !ids.contains(g))
            ids << g;
    }
    return ids;
}

void TFrKvFicheEntreprise::LireMagSynchro() {
    // Without a company row the choice becomes empty, so that ticks from an earlier load do not
    // survive.
    FMagIds = LigneEntreprise()
                  ? LireTexteMagSynchro(FEntreprise.FieldByName(QStringLiteral("magsynchro"))->AsString())
                  : QList<TGUID>();
}

void TFrKvFicheEntreprise::RemplirMagasins() {
    // Clearing and ticking the list could call the change handler, which would write a half-filled
    // choice into the company row; the raised counter prevents that.
    const TDataChgGuard g(CompteurDataChg());
    FListMagSync->Clear();
    FItemMagIds.clear();
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT M.id, M.nom FROM magazin M ORDER BY M.nom"), true);
    q->Execute();
    while (!q->Eof()) {
        const TGUID id = q->AsUuid(0);
        const int i = FListMagSync->AddItem(q->AsString(1));
        // FItemMagIds runs parallel to the list: the id at position i belongs to item i. Both must
        // be filled in the same order and cleared together, because EcrireMagSynchro turns ticks
        // into ids by position.
        FItemMagIds << id;
        if (FMagIds.contains(id))
            FListMagSync->Check(i, true);
        q->Next();
    }
}

void TFrKvFicheEntreprise::EcrireMagSynchro() {
    // The choice is rebuilt from the ticks alone, so an id read from magsynchro that matches no
    // listed store drops out at the first change.
    FMagIds.clear();
    for (int i = 0; i < FListMagSync->Count(); ++i)
        if (FListMagSync->Checked(i))
            FMagIds << FItemMagIds.value(i);
    const QString texte = TexteMagSynchro(FMagIds);
    {
        const TDataChgGuard g(CompteurDataChg());
        // The field can only be set in an edit or insert state. A row already being edited is left
        // as it is, which keeps what the user has typed in the other editors; otherwise the
        // existing row is edited, or a new one appended when there is none.
        if (FEntreprise.State() != dsEdit && FEntreprise.State() != dsInsert) {
            if (FEntreprise.RecordCount() > 0)
                FEntreprise.Edit();
            else
                FEntreprise.Append();
        }
        FEntreprise.FieldByName(QStringLiteral("magsynchro"))->SetAsString(texte);
    }
    SetModifiedByUser(true);
}

void TFrKvFicheEntreprise::ListMagSyncEditValueChanged() {
    // Raised while the page fills the list or ticks it as a whole; those paths write the choice
    // themselves when they need to.
    if (flgDataChg())
        return;
    EcrireMagSynchro();
}

void TFrKvFicheEntreprise::allSelClick() {
    {
        // The counter silences the handler during the mass tick; the choice is then written once,
        // after the block, when the list is complete.
        const TDataChgGuard g(CompteurDataChg());
        FListMagSync->CheckAll(true);
    }
    EcrireMagSynchro();
}

void TFrKvFicheEntreprise::alldeselClick() {
    {
        const TDataChgGuard g(CompteurDataChg());
        FListMagSync->CheckAll(false);
    }
    EcrireMagSynchro();
}

// Brings one logo's row in line with its editor and returns true when changes were applied. A
// picture is posted, a cleared one deletes its row, and a blank new row is only cancelled. The two
// fields may be null only when the dataset is closed, since the first test returns before they are
// used.
bool TFrKvFicheEntreprise::SauverLogo(TKvPgDataSet &ALogo, TField *AEntrepriseId, TField *AImage) {
    if (!ALogo.Active())
        return false;
    bool applique = false;
    if (ALogo.State() == dsEdit || ALogo.State() == dsInsert) {
        if (AImage->IsNull() || AImage->AsBytes().isEmpty()) {
            // A cleared logo: its row goes; a new row never filled is only dropped.
            const bool edite = ALogo.State() == dsEdit;
            ALogo.Cancel();
            if (edite)
                ALogo.Delete();
        } else {
            if (ALogo.State() == dsInsert)
                AEntrepriseId->SetAsGuid(FEntreprise.FieldByName(QStringLiteral("id"))->AsGuid());
            ALogo.Post();
        }
    }
    // Tested apart from the state above, so a change already posted but still cached is applied as
    // well.
    if (ALogo.ChangeCount() > 0) {
        ALogo.ApplyUpdates();
        applique = true;
    }
    // After a deletion or a dropped insert the dataset is empty again; a new blank row keeps the
    // editor usable, as OuvrirLogo does on loading.
    if (ALogo.RecordCount() == 0)
        ALogo.Append();
    return applique;
}

bool TFrKvFicheEntreprise::SauverFiche() {
    // The company goes first, because a logo row carries its id. If the base save reports an
    // error, or there is still no row with a key, the logos are not touched.
    bool result = TFrBaseFiche::SauverFiche();
    if (InfoParams()->flgError || !LigneEntreprise())
        return result;
    try {
        const TDataChgGuard g(CompteurDataChg());
        for (TKvPgDataSet &logo : FLogos)
            if (SauverLogo(logo, logo.Active() ? logo.FieldByName(QStringLiteral("entreprise_id")) : nullptr,
                           logo.Active() ? logo.FieldByName(QStringLiteral("image")) : nullptr))
                result = true;
    } catch (const std::exception &e) {
        // A failure on one logo leaves the loop, so the following ones are not tried. The page is
        // marked as modified again, which keeps the unsaved logo changes open to another save, and
        // the error is logged and shown here instead of going on to the caller.
        InfoParams()->flgError = true;
        SetModifiedByUser(true);
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvFicheEntreprise.SauverLogo"));
        Prompts::ShowError(MessageException(e));
        return false;
    }
    return result;
}

TKvTextEdit *TFrKvFicheEntreprise::Editeur(const QString &AChamp) const {
    // Compares object names without regard to case, so "nom1" finds the editor "Nom1"; an unknown
    // name gives null, which the caller has to check.
    for (TKvTextEdit *e : FEditeurs)
        if (e->objectName().compare(AChamp, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

QString TFrKvFicheEntreprise::GetTitleNode() {
    return LigneEntreprise() ? FEntreprise.FieldByName(QStringLiteral("nom1"))->AsString() : QString();
}

namespace {
// The object is built during static initialisation; its function ties the page class to the
// settings entry TSD_INFOENTREPRISE.
const TInscription gInscriptionEntreprise([] {
    InscrirePage(PageClasseOf<TFrKvFicheEntreprise>(), TSD_INFOENTREPRISE);
});
} // namespace
