/*
 * Lets the user edit articles directly in a grid and writes the changed rows back in one
 * transaction. The table ColonnesEditArticle drives the columns: the genre picks the editor, the
 * editor decides how ValeurEditArticle converts a cell, and the field name in lower case is the
 * parameter of the update. Typing raises the modified mark and notes the row in FLignesSaisies;
 * SauverFiche narrows those rows to the ones really edited, checks them and writes them.
 * Actualiser saves before it refills, so the save button just calls it, and a refused save leaves
 * the grid untouched.
 */
#include "maintenance/ListeEditArticle.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/IndiceCompte.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <algorithm>

namespace {

// The inner join leaves out an article without a matching category, while the left join keeps one
// whose type has no row in typeoperart. The two ids shown through lists are cast to text because
// the lists hold their ids as text.
const char *const SqlEditArticle =
    "select toa.categorie as typeart, c.categorie as catarticle, a.id, a.codearticle, a.reference,\r\n"
    "       a.designation, a.unite, a.codesouscat_id::text as codesouscat, a.rubrique, a.rayonnage,\r\n"
    "       a.codeartdepot_id::text as codeartdepot, a.codedouane, a.tvaachat, a.tvavente, a.fabricant,\r\n"
    "       a.cpnumero, a.poids, a.volume, a.taxepoids, a.taxevolume, a.taxeunip, a.taxeuniq, a.flag,\r\n"
    "       a.longueur, a.largeur, a.hauteur, a.codeabarre, a.codeabarre2, a.codeabarre3, a.codeabarre4,\r\n"
    "       a.qutcarton, a.qutsachet, a.qutpalette, a.refa, a.desa, a.unitea, a.taxe, a.chargefixe,\r\n"
    "       a.puaref, a.puarefdevise, a.inventorie, a.qutmax\r\n"
    "from article a\r\n"
    "join catarticle c on c.id = a.codecat_id\r\n"
    "left join typeoperart toa on toa.typeoper = a.typex and toa.typex = a.typex\r\n"
    "where a.datesuppression is null\r\n"
    "order by 1, 2, a.codearticle";

// A VAT link stays only while its rate is the one written.
const char *const SqlMajEditArticleTexte =
    "update article set codearticle = :codearticle::text, reference = nullif(:reference::text, ''),\r\n"
    "  designation = :designation::text, unite = nullif(:unite::text, ''),\r\n"
    "  codesouscat_id = nullif(:codesouscat::text, '')::uuid, rubrique = nullif(:rubrique::text, ''),\r\n"
    "  rayonnage = nullif(:rayonnage::text, ''), codeartdepot_id = nullif(:codeartdepot::text, '')::uuid,\r\n"
    "  codedouane = nullif(:codedouane::text, ''),\r\n"
    "  codetvaachat_id = case when tvaachat is distinct from :tvaachat::double precision then null\r\n"
    "                    else codetvaachat_id end,\r\n"
    "  codetvavente_id = case when tvavente is distinct from :tvavente::double precision then null\r\n"
    "                    else codetvavente_id end,\r\n"
    "  tvaachat = :tvaachat::double precision, tvavente = :tvavente::double precision,\r\n"
    "  fabricant = nullif(:fabricant::text, ''), cpnumero = nullif(:cpnumero::text, ''),\r\n"
    "  poids = :poids::double precision, volume = :volume::double precision,\r\n"
    "  taxepoids = :taxepoids::double precision, taxevolume = :taxevolume::double precision,\r\n"
    "  taxeunip = :taxeunip::double precision, taxeuniq = :taxeuniq::double precision,\r\n"
    "  flag = nullif(:flag::text, ''), longueur = :longueur::double precision,\r\n"
    "  largeur = :largeur::double precision, hauteur = :hauteur::double precision,\r\n"
    "  codeabarre = nullif(:codeabarre::text, ''), codeabarre2 = nullif(:codeabarre2::text, ''),\r\n"
    "  codeabarre3 = nullif(:codeabarre3::text, ''), codeabarre4 = nullif(:codeabarre4::text, ''),\r\n"
    "  qutcarton = :qutcarton::double precision, qutsachet = :qutsachet::double precision,\r\n"
    "  qutpalette = :qutpalette::double precision, refa = nullif(:refa::text, ''),\r\n"
    "  desa = nullif(:desa::text, ''), unitea = nullif(:unitea::text, ''), taxe = :taxe::double "
    "precision,\r\n"
    "  chargefixe = :chargefixe::boolean, puaref = :puaref::double precision,\r\n"
    "  puarefdevise = :puarefdevise::double precision, inventorie = nullif(:inventorie::text, ''),\r\n"
    "  qutmax = :qutmax::double precision, datemodif = current_timestamp\r\n"
    "where id = :id::uuid";

// How a column of the grid shows and writes its value.
enum class TGenreEditArticle { Cle, Lecture, Texte, Nombre, Liste, Coche };

// Champ serves three times: it ends the name of the grid column, matches a field of the select
// and, in lower case, names a parameter of the update. An editable column added here therefore
// needs its place in both statements.
struct TColonneEditArticle {
    const char *Champ;
    const char *Legende; // UTF-8
    TGenreEditArticle Genre;
    bool Montree;
    const char *Format = nullptr; // number columns
    // 0 keeps the width the grid gives by itself.
    int Largeur = 0;
};

// A 0 is a digit that is always shown, a # one shown only when needed, and the comma groups
// thousands. So 5.5 shows two decimals as a rate or an amount (5.50) but one as a quantity (5.5).
const char *const FmtTaux = "#,0.00###";
const char *const FmtQuantite = "#,0.###";
const char *const FmtMontant = "#,0.00";

// Hidden columns count too: a save sends every editable column of a changed row, shown or not.
// Each of them must stay in the select, or the update would have no loaded value to send back for
// it. The key and the two Lecture columns are not written.
const TColonneEditArticle ColonnesEditArticle[] = {
    {"id", "", TGenreEditArticle::Cle, false},
    {"TYPEART", "Type", TGenreEditArticle::Lecture, false},
    {"CATARTICLE", "Catégorie", TGenreEditArticle::Lecture, false},
    {"CODEARTICLE", "Code", TGenreEditArticle::Texte, true, nullptr, 110},
    {"REFERENCE", "Référence", TGenreEditArticle::Texte, true, nullptr, 110},
    {"DESIGNATION", "Désignation", TGenreEditArticle::Texte, true, nullptr, 280},
    {"UNITE", "Unité", TGenreEditArticle::Texte, true, nullptr, 60},
    {"CODESOUSCAT", "Sous famille", TGenreEditArticle::Liste, false, nullptr, 140},
    {"RUBRIQUE", "Rubrique", TGenreEditArticle::Texte, false},
    {"RAYONNAGE", "Rayonnage", TGenreEditArticle::Texte, false},
    {"CODEARTDEPOT", "Dépôt", TGenreEditArticle::Liste, false, nullptr, 140},
    {"CODEDOUANE", "Position tarifaire", TGenreEditArticle::Texte, false},
    {"TVAACHAT", "TVA achat", TGenreEditArticle::Nombre, true, FmtTaux, 80},
    {"TVAVENTE", "TVA vente", TGenreEditArticle::Nombre, true, FmtTaux, 80},
    {"FABRICANT", "Fabricant", TGenreEditArticle::Texte, false},
    {"CPNUMERO", "No compte", TGenreEditArticle::Texte, false},
    {"POIDS", "Poids", TGenreEditArticle::Nombre, false, FmtQuantite},
    {"VOLUME", "Volume", TGenreEditArticle::Nombre, false, FmtQuantite},
    {"TAXEPOIDS", "Taxe poids", TGenreEditArticle::Nombre, false, FmtMontant},
    {"TAXEVOLUME", "Taxe volume", TGenreEditArticle::Nombre, false, FmtMontant},
    {"TAXEUNIP", "Taxe P", TGenreEditArticle::Nombre, false, FmtMontant},
    {"TAXEUNIQ", "Taxe Q", TGenreEditArticle::Nombre, false, FmtMontant},
    {"FLAG", "Ident", TGenreEditArticle::Texte, false},
    {"LONGUEUR", "Longueur", TGenreEditArticle::Nombre, false, FmtQuantite},
    {"LARGEUR", "Largeur", TGenreEditArticle::Nombre, false, FmtQuantite},
    {"HAUTEUR", "Hauteur", TGenreEditArticle::Nombre, false, FmtQuantite},
    {"CODEABARRE", "Code à barres", TGenreEditArticle::Texte, true, nullptr, 120},
    {"CODEABARRE2", "Code B 2", TGenreEditArticle::Texte, false},
    {"CODEABARRE3", "Code B 3", TGenreEditArticle::Texte, false},
    {"CODEABARRE4", "Code B 4", TGenreEditArticle::Texte, false},
    {"QUTCARTON", "Qut/carton", TGenreEditArticle::Nombre, true, FmtQuantite, 80},
    {"QUTSACHET", "Qut/sachet", TGenreEditArticle::Nombre, false, FmtQuantite},
    {"QUTPALETTE", "Qut/palette", TGenreEditArticle::Nombre, false, FmtQuantite},
    {"REFA", "Ref", TGenreEditArticle::Texte, false},
    {"DESA", "Des", TGenreEditArticle::Texte, false},
    {"UNITEA", "U", TGenreEditArticle::Texte, false},
    {"TAXE", "Taxe", TGenreEditArticle::Nombre, false, FmtMontant},
    {"CHARGEFIXE", "Charge fixe", TGenreEditArticle::Coche, false},
    {"PUAREF", "Pua ref", TGenreEditArticle::Nombre, false, FmtMontant},
    {"PUAREFDEVISE", "Pua ref €", TGenreEditArticle::Nombre, false, FmtMontant},
    {"INVENTORIE", "Nature", TGenreEditArticle::Liste, false},
    {"QUTMAX", "Qut max", TGenreEditArticle::Nombre, false, FmtQuantite},
};

// Number columns are told apart by their editor, which only they have.
constexpr TGridEditorKind EditeurNombreArticle = TGridEditorKind::Calc;

// The list of a list column: an empty first item, then the rows (id text, name) of ASql.
void RemplirListeEditArticle(TGridColumn *AColonne, const char *ASql) {
    // The two lists run in parallel: the name at one position stands for the id at the same
    // position in the other. The empty first pair lets the user clear the choice; the update turns
    // its empty text into null through nullif.
    QStringList textes{QString()};
    QVariantList valeurs{QString()};
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(ASql), true);
    for (q->Execute(); !q->Eof(); q->Next()) {
        valeurs << q->AsString(0);
        textes << q->AsString(1);
    }
    AColonne->Properties().Items = textes;
    AColonne->Properties().ItemObjects = valeurs;
}

// Blanks alone count as empty, but a zero does not: "  " gives true, 0 and "0" give false.
bool CelluleVideArticle(const QVariant &v) {
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

} // namespace

QString SqlMajEditArticle() {
    return QString::fromLatin1(SqlMajEditArticleTexte);
}

TListeEditArticleInfoParams::TListeEditArticleInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {}

// The type of the result matters as much as its value, since SauverFiche chooses the parameter
// setter from it: a boolean for a check box, a double or a null variant for a number, a string for
// the rest.
QVariant ValeurEditArticle(const TGridColumn *AColonne, const QVariant &ACellule) {
    switch (AColonne->EditorKind()) {
    case TGridEditorKind::CheckBox:
        // A box has no third state here: an empty cell is written as false.
        return CelluleVideArticle(ACellule) ? false : ACellule.toBool();
    case EditeurNombreArticle: {
        if (CelluleVideArticle(ACellule))
            return QVariant();
        // A value that is already numeric skips the text parsing below.
        if (ACellule.typeId() != QMetaType::QString)
            return ACellule.toDouble();
        bool ok = false;
        QString t = ACellule.toString().trimmed();
        t.remove(u' ');
        t.replace(u',', u'.');
        const double d = t.toDouble(&ok);
        if (!ok)
            throw Exception(QStringLiteral("« %1 » n'est pas un nombre (colonne « %2 »).")
                                .arg(ACellule.toString(), AColonne->Caption()));
        return d;
    }
    // Text and list columns. An empty cell gives an empty string rather than a null variant, and
    // nullif in the update makes it null for the optional fields; code and designation have no
    // nullif, as LigneIncomplete has already required them.
    default:
        return CelluleVideArticle(ACellule) ? QString() : ACellule.toString().trimmed();
    }
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeEditArticle::TFrKvListeEditArticle(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeEditArticleInfoParams>()) {
    // Every live article, whatever the exercise: no period nor dates.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlEditArticle)});
    ConstruireColonnes();
    ConstruireBarre();
    // A double click edits the cell: this grid is no choice list, even in its modal window.
    v->OnCellDblClick = nullptr;
    // The capture takes the handler already in place before the assignment replaces it, so the
    // base list's own reaction still runs, and runs first. Assigning without this chaining would
    // silently drop it.
    v->OnEditValueChanged = [this, liste = v->OnEditValueChanged](TGridTableView *s, TGridColumn *c, int r,
                                                                  const QVariant &val) {
        if (liste)
            liste(s, c, r, val);
        // Remembers the record index, not the article's id, so the set has a meaning only until
        // the next refill. Typing several times in one row notes it once.
        if (c && c->Editing())
            FLignesSaisies.insert(r);
        viewEditValueChanged();
    };
    v->OnFocusedRecordChanged = [this, liste = v->OnFocusedRecordChanged](TGridTableView *s, int prev,
                                                                          int rec) {
        if (liste)
            liste(s, prev, rec);
        TraiterAction([this] { viewFocusedRecordChanged(); });
    };
}

void TFrKvListeEditArticle::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    v->BeginUpdate();
    for (const TColonneEditArticle &d : ColonnesEditArticle) {
        TGridColumn *c = v->CreateColumn();
        // The view's name is put in front of the field name; SauverFiche takes it off again with
        // NomChampColonne to find the parameter.
        c->SetName(v->objectName() + QLatin1String(d.Champ));
        c->SetCaption(QString::fromUtf8(d.Legende));
        c->SetVisible(d.Montree);
        // The key is hidden and also missing from the column chooser, so the user cannot bring it
        // up. Other hidden columns can be shown.
        c->SetVisibleForCustomization(d.Genre != TGenreEditArticle::Cle);
        if (d.Largeur > 0)
            c->SetWidth(d.Largeur);
        switch (d.Genre) {
        case TGenreEditArticle::Cle:
        case TGenreEditArticle::Lecture:
            c->SetEditorKind(TGridEditorKind::Text);
            // This is what keeps the key, type and category out of the save: LignesModifiees and
            // SauverFiche look only at columns whose Editing() is true.
            c->SetEditing(false);
            break;
        case TGenreEditArticle::Texte:
            c->SetEditorKind(TGridEditorKind::Text);
            break;
        case TGenreEditArticle::Nombre:
            // ValeurEditArticle recognises a number by this editor alone. Giving it to a text
            // column would make that column's text go through the number parsing.
            c->SetEditorKind(EditeurNombreArticle);
            c->SetValueType(TGridValueType::Float);
            c->SetDisplayFormat(QLatin1String(d.Format));
            c->SetAlignment(TGridAlign::Right);
            break;
        case TGenreEditArticle::Liste:
            c->SetEditorKind(TGridEditorKind::ComboBox);
            break;
        case TGenreEditArticle::Coche:
            c->SetEditorKind(TGridEditorKind::CheckBox);
            c->SetAlignment(TGridAlign::Center);
            break;
        }
    }
    v->EndUpdate();
    // The nature of an inventoried article: its letter, shown by name.
    TGridEditProperties &nature = v->ColByName(QStringLiteral("INVENTORIE"))->Properties();
    nature.Items = {QString(), QStringLiteral("Patrimoine"), QStringLiteral("Consommable"),
                    QStringLiteral("Autre")};
    // Same order as the names above: choosing "Consommable", the third item, stores "C", the third
    // value. The empty first item clears the nature.
    nature.ItemObjects = {QString(), QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("A")};
    IndiceCompte().Brancher({v->ColByName(QStringLiteral("CPNUMERO"))});
    FitemKey = v->ColByName(QStringLiteral("id"));

    GrilleEnSaisie(v);
}

void TFrKvListeEditArticle::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    // The button and its shortcut Ctrl+S share one action, run through TraiterAction.
    FbtSauveguarder = AjouterBouton("btSauveguarder", "Enregistrer", "Sauvegarder les modifications",
                                    (Qt::CTRL | Qt::Key_S).toCombined(),
                                    [this] { TraiterAction([this] { btSauveguarderClick(); }); });
    // These items already exist in the bar manager and are placed after the save button. qstrcmp
    // gives 0 for equal strings, so the second argument is true for bActualiser alone.
    for (const char *n : {"bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
}

void TFrKvListeEditArticle::RemplirListes() {
    TKv7PgSqlGridView *v = view();
    RemplirListeEditArticle(v->ColByName(QStringLiteral("CODESOUSCAT")),
                            "select id::text, nom from souscatarticle order by nom");
    RemplirListeEditArticle(v->ColByName(QStringLiteral("CODEARTDEPOT")),
                            "select id::text, nom from artdepot order by nom");
}

void TFrKvListeEditArticle::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    FPremiereActualisation = true;
    // The lists come before the rows, so that the ids of the first fill already have names to
    // show. Actualiser does not read them again: a sub-family or depot added meanwhile is not in
    // the lists after a plain refresh.
    RemplirListes();
    Actualiser(GetInfoParams()->Id());
}

// ---------------------------------------------------------------------------------------------
// Refresh and save

bool TFrKvListeEditArticle::SaisieEnCours() {
    // The mark stays up after the user has left the cell, until a save succeeds, so typed values
    // awaiting a save count as input in progress too.
    return TFrBasekvSqlGrid::SaisieEnCours() || ModifiedByUser();
}

void TFrKvListeEditArticle::Actualiser(const TGUID &AId) {
    // Cleared first, so that after the call it tells about this save and not an earlier one;
    // SauverFiche raises it on refusal.
    GetInfoParams()->flgError = false;
    // What the user typed is written first; a refused save keeps it in the grid.
    if (!SauverFiche())
        return;
    TEtapesRemplissage etapes;
    // The set holds record indexes, and after a refill the same index may be another article, for
    // example when a changed code moves a row in the sort order. Clearing it in this step ties it
    // to the refill itself.
    etapes.Avant = [this] {
        SetTitleForm(QStringLiteral("Modification des articles"));
        // A refill forgets what was typed: it is written by now.
        FLignesSaisies.clear();
    };
    RemplirGrille(AId, QStringLiteral("TFrKvListeEditArticle"), etapes);
}

// Starts from the rows typed in and keeps those where at least one editable cell still counts as
// edited. With 8 records and rows 2, 5 and 9 noted, 9 is dropped as out of range, and 5 stays only
// if one of its cells is edited. The result may be empty.
QList<int> TFrKvListeEditArticle::LignesModifiees() const {
    TKv7PgSqlGridView *v = view();
    std::vector<TGridColumn *> editables;
    for (int i = 0; i < v->ColumnCount(); ++i)
        if (v->Columns(i)->Editing())
            editables.push_back(v->Columns(i));
    QList<int> lignes;
    const int n = v->DataController()->RecordCount();
    for (int r : FLignesSaisies)
        if (r < n && std::any_of(editables.begin(), editables.end(),
                                 [v, r](TGridColumn *c) { return v->IsValueEdited(r, c); }))
            lignes << r;
    return lignes;
}

// Gives the first of the rows whose code or designation is empty or blank, or -1 if there is none.
// Only rows about to be written are tested, so an incomplete article the user did not touch does
// not block the save of the others.
int TFrKvListeEditArticle::LigneIncomplete(const QList<int> &ALignes) const {
    TKv7PgSqlGridView *v = view();
    for (int r : ALignes)
        if (v->GetValueByColName(QStringLiteral("CODEARTICLE"), r).toString().trimmed().isEmpty() ||
            v->GetValueByColName(QStringLiteral("DESIGNATION"), r).toString().trimmed().isEmpty())
            return r;
    return -1;
}

// Returns true when there is nothing to write as well as after a successful write; false means the
// typed values are still only in the grid, and Actualiser then gives up its refill.
bool TFrKvListeEditArticle::SauverFiche() {
    TKv7PgSqlGridView *v = view();
    // Must come before the mark is read: a value still in the open cell editor would otherwise not
    // be counted, and the refill that follows would lose it.
    v->CommitEdit();
    if (!ModifiedByUser())
        return true;
    // May be empty although the mark is up; the loop then writes nothing and the mark is simply
    // lowered.
    const QList<int> lignes = LignesModifiees();
    const int incomplete = LigneIncomplete(lignes);
    if (incomplete >= 0) {
        // Brings the user to the row to complete before the message appears.
        v->SetFocusedRecordIndex(incomplete);
        v->MakeFocusedRowVisible();
        Prompts::ShowWarning(QStringLiteral("Le code et la désignation de l'article sont obligatoires"));
        GetInfoParams()->flgError = true;
        return false;
    }
    try {
        // One statement serves all rows. The parameters are looked up once, before the loop, and
        // given new values for each article.
        auto q = TKvPgSql::CreateWrite(SqlMajEditArticle(), true);
        // The columns written, each with its parameter (its name without the view's, in lower case).
        std::vector<std::pair<TGridColumn *, TKvPgParam *>> champs;
        for (int i = 0; i < v->ColumnCount(); ++i) {
            TGridColumn *c = v->Columns(i);
            if (c->Editing())
                champs.emplace_back(c, q->ParamByName(v->NomChampColonne(c).toLower()));
        }
        TKvPgParam *id = q->ParamByName(QStringLiteral("id"));
        TKvPgTransaction tr(*q->Database());
        for (int r : lignes) {
            id->SetAsGuid(v->GetGuidByColName(QStringLiteral("id"), r));
            for (const auto &[c, p] : champs) {
                // Text that is not a number throws here, before Commit is reached, even if earlier
                // rows have already been sent.
                const QVariant valeur = ValeurEditArticle(c, v->GetValueAtRecordIndex(c, r));
                // An empty number must be tested first: it has neither of the types below and
                // would go out as an empty text, which PostgreSQL refuses to cast to double
                // precision.
                if (valeur.isNull())
                    p->SetNull();
                else if (valeur.typeId() == QMetaType::Bool)
                    p->SetAsBoolean(valeur.toBool());
                else if (valeur.typeId() == QMetaType::Double)
                    p->SetAsDouble(valeur.toDouble());
                else
                    p->SetAsString(valeur.toString());
            }
            q->ExecOneRow();
        }
        // Reached only once each row has been executed, so the changed articles are committed
        // together.
        tr.Commit();
    } catch (const std::exception &e) {
        // The mark and the noted rows are left as they are, so the next save tries the same rows
        // again.
        GetInfoParams()->flgError = true;
        ShowError(e, QStringLiteral("TFrKvListeEditArticle.SauverFiche"));
        return false;
    }
    // Lowered only after the commit. FLignesSaisies is not cleared here: Actualiser does it at the
    // refill, and until then this mark alone tells whether a new save has work to do.
    SetModifiedByUser(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFrKvListeEditArticle::btSauveguarderClick() {
    // The save is a refresh: Actualiser writes what was typed, then reads the list again. The
    // focused article's id goes with the call because record indexes may change.
    Actualiser(GuidFocus(QStringLiteral("id")));
}

void TFrKvListeEditArticle::viewEditValueChanged() {
    // While flgDataChg() is true the change does not count as the user's, so it does not raise the
    // mark and cause a needless save.
    if (!flgDataChg())
        SetModifiedByUser(true);
}

void TFrKvListeEditArticle::viewFocusedRecordChanged() {
    // Focus moves made under flgDataChg() must not replace the id kept in the parameters.
    if (flgDataChg())
        return;
    GetInfoParams()->SetId(GuidFocus(QStringLiteral("id")));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvListeEditArticle::TFoKvListeEditArticle(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Modification des articles"));
    resize(1100, 640);
    SetFormStyle(fsNormal);
    ItmValider()->SetVisible(true);
}

// The parameters are ignored: the window has a single frame class, whatever it is opened with.
TFrBaseFicheClass TFoKvListeEditArticle::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeEditArticle>();
}

namespace {
// The parameter class registered here is the one the frame's constructor passes to its base;
// change them together.
const TInscription gInscription([] {
    InscrireFenetre("{38E95B1E-CF8C-4E4D-8054-18D20246BF9D}", FormeClasseOf<TFoKvListeEditArticle>(),
                    InfoParamsClassOf<TListeEditArticleInfoParams>(), true);
});
} // namespace
