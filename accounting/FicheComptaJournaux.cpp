/*
 * Edits one row of comptajournaux through a dataset bound to four editors. The constructor
 * prepares the SQL, the dataset handlers and the layout; CreateFrame then supplies the database
 * and calls Actualiser, which loads the record. When neither Actualiser's argument nor the page's
 * parameters give an id, Actualiser appends a row and the AfterInsert handler fills it with the
 * defaults of the requested journal type. The type is stored as a number from 1 but shown as a
 * label, and a pair of field handlers converts between the two by position in Types().
 */
#include "accounting/FicheComptaJournaux.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/ComboTexteChamp.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

#include <array>

namespace {

// Clears the page's user-modified flag as the loading ends, even by an exception; a new record
// then counts as modified so that it is written on save.
class TJournalFinChargement {
public:
    TJournalFinChargement(TFrBaseFiche &AFiche, TKvPgDataSet &ADataSet)
        : FFiche(AFiche), FDataSet(ADataSet) {}
    // If Open threw, the dataset is inactive and the flag ends false; after a completed Append the
    // state is dsInsert and it ends true.
    ~TJournalFinChargement() { FFiche.SetModifiedByUser(FDataSet.Active() && FDataSet.State() == dsInsert); }
    TJournalFinChargement(const TJournalFinChargement &) = delete;
    TJournalFinChargement &operator=(const TJournalFinChargement &) = delete;

private:
    TFrBaseFiche &FFiche;
    TKvPgDataSet &FDataSet;
};

} // namespace

// The position in this list is what counts: the stored typex is the index plus one, and the number
// written in the label is never parsed. Inserting or reordering entries would therefore relabel
// journals already stored. The table in DefautJournal and the page registration at the end follow
// the same numbering.
const QStringList &TFrKvFicheComptaJournaux::Types() {
    static const QStringList types{QStringLiteral("1 - Journal des ventes"),
                                   QStringLiteral("2 - Journal des achats"),
                                   QStringLiteral("3 - Journal de banques"),
                                   QStringLiteral("4 - Journal de caisses"),
                                   QStringLiteral("5 - journal des opérations diverses"),
                                   QStringLiteral("6 - Journal des à-nouveaux"),
                                   QStringLiteral("7 - Journal de paie"),
                                   QStringLiteral("8 - Journal des effets"),
                                   QStringLiteral("9 - Journal des immobilisations"),
                                   QStringLiteral("10 - Journal des stocks et inventaires"),
                                   QStringLiteral("11 - Journal de situation et de clôture")};
    return types;
}

// Returns false and leaves ADefaut untouched for a type outside 1 to 11, so the caller must test
// the result before using it.
bool TFrKvFicheComptaJournaux::DefautJournal(int ATypeX, TDefautJournal &ADefaut) {
    static const std::array<std::array<const char *, 3>, 11> defauts{{
        {"JOURNAL DE VENTE", "JVente-@yy/#####", "JVENTE"},
        {"JOURNAL D'ACHAT", "JAchat-@yy/#####", "JACHAT"},
        {"JOURNAL DE BANQUE", "JBanque-@yy/#####", "JBANQUE"},
        {"JOURNAL DE CAISSE", "JCaisse-@yy/#####", "JCAISSE"},
        {"JOURNAL DES OPERATIONS DIVERSES", "JOD-@yy/#####", "JOD"},
        {"JOURNAL DES A-NOUVEAUX", "JAN-@yy/#####", "JAN"},
        {"JOURNAL DE PAIE", "JPaie-@yy/#####", "JPAIE"},
        {"JOURNAL DES EFFETS", "JEffet-@yy/#####", "JEFFET"},
        {"JOURNAL DES IMMOBILISATIONS", "JImmo-@yy/#####", "JIMMO"},
        {"JOURNAL DES STOCKS ET INVENTAIRES", "JStock-@yy/#####", "JSTOCK"},
        {"JOURNAL DE SITUATION ET DE CLOTURE", "JClot-@yy/#####", "JCLOT"},
    }};
    // Must come before the cast to size_t below, where type 0 would become a huge index.
    if (ATypeX < 1 || ATypeX > int(defauts.size()))
        return false;
    // Type 3 reads index 2, giving "JOURNAL DE BANQUE", "JBanque-@yy/#####" and "JBANQUE".
    const auto &d = defauts[size_t(ATypeX - 1)];
    // Filled by position, so the column order of the table has to match the member order of
    // TDefautJournal.
    ADefaut = {QString::fromUtf8(d[0]), QString::fromUtf8(d[1]), QString::fromUtf8(d[2])};
    return true;
}

TFrKvFicheComptaJournaux::TFrKvFicheComptaJournaux(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheComptaJournauxInfoParams>()), FSrc(&FComptaJournaux) {
    FComptaJournaux.SetName(QStringLiteral("ComptaJournaux"));
    FComptaJournaux.SetKeyFieldName(QStringLiteral("id"));
    FComptaJournaux.SetSQL(QStringLiteral(
        "SELECT id, typex, categorie, codejournal, fmtpiece FROM comptajournaux WHERE id = :id\r\n"));
    // The id is not among the inserted columns: the database supplies it and RETURNING hands it
    // back.
    FComptaJournaux.SetSQLInsert(
        QStringLiteral("INSERT INTO comptajournaux (typex, categorie, codejournal, fmtpiece) "
                       "VALUES (:typex, :categorie, :codejournal, :fmtpiece) RETURNING id\r\n"));
    FComptaJournaux.SetSQLUpdate(
        QStringLiteral("UPDATE comptajournaux SET typex = :typex, categorie = :categorie, "
                       "codejournal = :codejournal, fmtpiece = :fmtpiece WHERE id = :id\r\n"));
    FComptaJournaux.SetSQLDelete(QStringLiteral("DELETE FROM comptajournaux WHERE id = :id\r\n"));
    FComptaJournaux.AfterInsert = [this](TDataSet *) { COMPTAJOURNAUXAfterInsert(); };
    // A label or code of blanks is as empty as no text: the same refusal as the required check's.
    FComptaJournaux.BeforePost = [this](TDataSet *) {
        // Throwing here stops the post, so nothing is written. A code of three spaces trims to
        // nothing and is refused. The message shows the display label that Actualiser gives the
        // field.
        for (const char *champ : {"categorie", "codejournal"}) {
            TField *f = FComptaJournaux.FieldByName(QLatin1String(champ));
            if (f->AsString().trimmed().isEmpty())
                throw EDatabaseError(
                    QStringLiteral("Le champ '%1' doit avoir une valeur.").arg(f->DisplayLabel()));
        }
    };
    Construire();
}

TFrKvFicheComptaJournaux::~TFrKvFicheComptaJournaux() = default;

void TFrKvFicheComptaJournaux::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpJournal"), QStringLiteral("Journal comptable"));

    FType = new TKvComboTexteChamp;
    FType->setObjectName(QStringLiteral("typex"));
    // The entries are the very strings the typex handlers produce and look up, which lets a chosen
    // item be converted back to its number.
    for (const QString &t : Types())
        FType->AddItem(t);
    FType->setToolTip(QStringLiteral("Type fonctionnel du journal (ventes, achats, banque, caisse, OD, "
                                     "à-nouveaux, paie...)"));
    FType->SetDataBinding(&FSrc, QStringLiteral("typex"));
    fiche->AddItem(QStringLiteral("itmtypex"), FType, QStringLiteral("Type"));

    // Builds an editor whose suggestions come from a query. One field name serves as object name,
    // binding and, prefixed with "itm", layout item name. The suggestions are loaded later, by
    // Actualiser.
    auto mru = [&](const char *AChamp, const char *ACaption, const char *AHint, const QString &ASql,
                   int ALongueur) {
        auto *e = new Tkv7MruEdit;
        e->setObjectName(QLatin1String(AChamp));
        e->setToolTip(QString::fromUtf8(AHint));
        e->SetSql(ASql);
        e->SetMaxLength(ALongueur);
        e->SetDataBinding(&FSrc, QLatin1String(AChamp));
        fiche->AddItem(QStringLiteral("itm") + QLatin1String(AChamp), e, QString::fromUtf8(ACaption));
        return e;
    };
    // Suggests the distinct labels already used by other journals, leaving out null and empty
    // ones.
    FCategorie = mru(
        "categorie", "Catégorie", "Libellé du journal tel qu'affiché dans les listes et les états comptables",
        QStringLiteral("SELECT DISTINCT categorie FROM comptajournaux WHERE categorie IS NOT NULL AND "
                       "categorie <> '' ORDER BY categorie"),
        80);
    FCodeJournal =
        mru("codejournal", "Code journal", "Code court du journal (ex. JVENTE, JACHAT, JBANQUE, JOD, JAN)",
            QStringLiteral("SELECT DISTINCT codejournal FROM comptajournaux WHERE codejournal IS NOT NULL "
                           "AND codejournal <> '' ORDER BY codejournal"),
            35);
    FFmtPiece = new TKvTextEdit;
    FFmtPiece->setObjectName(QStringLiteral("fmtpiece"));
    FFmtPiece->setMaxLength(35);
    FFmtPiece->setToolTip(
        QStringLiteral("Format de numérotation automatique des pièces (ex. JVente-@yy/#####)"));
    FFmtPiece->SetDataBinding(&FSrc, QStringLiteral("fmtpiece"));
    fiche->AddItem(QStringLiteral("itmfmtpiece"), FFmtPiece, QStringLiteral("Format pièce"));
}

void TFrKvFicheComptaJournaux::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // The dataset needs its database before Actualiser opens it.
    FComptaJournaux.SetDatabase(GetFactDatabase());
    Actualiser();
}

// Loads the record AId, or the one named by the page's parameters when AId is empty; if both are
// empty, starts a new journal. An id that matches no row does not start one.
void TFrKvFicheComptaJournaux::Actualiser(const TGUID &AId) {
    // Declared before the change guard, hence destroyed after it: the modified flag gets its final
    // value as the very last step of the load.
    const TJournalFinChargement fin(*this, FComptaJournaux);
    const TDataChgGuard garde(CompteurDataChg());
    FComptaJournaux.Close();
    // Refilled on each load, so labels and codes saved since the last one are offered too.
    FCategorie->RemplirListe();
    FCodeJournal->RemplirListe();
    const TGUID id = AId.IsEmpty() ? InfoParams()->Id() : AId;
    FComptaJournaux.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    FComptaJournaux.Open();
    // Handlers, labels and required marks are set after Open, once the fields can be looked up,
    // and before Append, so that a new row already has them.
    TField *type = FComptaJournaux.FieldByName(QStringLiteral("typex"));
    type->OnGetText = [this](TField *f, QString &t, bool d) { COMPTAJOURNAUXTYPEXGetText(f, t, d); };
    type->OnSetText = [this](TField *f, const QString &t) { COMPTAJOURNAUXTYPEXSetText(f, t); };
    type->SetDisplayLabel(QStringLiteral("Type"));
    FComptaJournaux.FieldByName(QStringLiteral("categorie"))->SetDisplayLabel(QStringLiteral("Catégorie"));
    FComptaJournaux.FieldByName(QStringLiteral("codejournal"))
        ->SetDisplayLabel(QStringLiteral("Code journal"));
    for (const char *champ : {"typex", "categorie", "codejournal"})
        FComptaJournaux.FieldByName(QLatin1String(champ))->SetRequired(true);
    // Open ran before OnGetText was attached; this makes the combo read the field again, through
    // the handler, and show the label.
    FType->RefreshBinding();
    // Append triggers COMPTAJOURNAUXAfterInsert, which fills in the defaults.
    if (id.IsEmpty())
        FComptaJournaux.Append();
}

QString TFrKvFicheComptaJournaux::GetTitleNode() {
    if (!FComptaJournaux.Active())
        return QString();
    return FComptaJournaux.FieldByName(QStringLiteral("categorie"))->AsString();
}

// Without a requested type, typex becomes 0, DefautJournal finds nothing and the label, format and
// code stay unfilled.
void TFrKvFicheComptaJournaux::COMPTAJOURNAUXAfterInsert() {
    const TDataChgGuard garde(CompteurDataChg());
    const int type = InfoParams()->TypeX().value_or(0);
    FComptaJournaux.FieldByName(QStringLiteral("typex"))->SetAsInteger(type);
    TDefautJournal d;
    if (DefautJournal(type, d)) {
        FComptaJournaux.FieldByName(QStringLiteral("categorie"))->SetAsString(d.Categorie);
        FComptaJournaux.FieldByName(QStringLiteral("fmtpiece"))->SetAsString(d.FmtPiece);
        FComptaJournaux.FieldByName(QStringLiteral("codejournal"))->SetAsString(d.CodeJournal);
    }
    SetModifiedByUser(true);
}

// Null and numbers outside the list give an empty text instead of an out-of-range access; 3 gives
// "3 - Journal de banques".
void TFrKvFicheComptaJournaux::COMPTAJOURNAUXTYPEXGetText(TField *Sender, QString &Text, bool) {
    Text.clear();
    if (Sender->IsNull())
        return;
    const int v = Sender->AsInteger();
    if (v >= 1 && v <= Types().size())
        Text = Types().at(v - 1);
}

void TFrKvFicheComptaJournaux::COMPTAJOURNAUXTYPEXSetText(TField *Sender, const QString &Text) {
    // The match is exact, case included: "5 - journal des opérations diverses" is found at index 4
    // and stored as 5.
    const int i = Types().indexOf(Text);
    // Storing a default type for an unknown text would silently turn the journal into another.
    if (i < 0)
        throw Exception(QStringLiteral("Choisissez un type dans la liste."));
    Sender->SetAsInteger(i + 1);
}

namespace {
// Constructed during static initialization, so no other code here has to call it. The numbers are
// the typex values the page is registered for; a type added to Types() needs its number here as
// well.
const TInscription gInscriptionFicheComptaJournaux([] {
    InscrirePage(PageClasseOf<TFrKvFicheComptaJournaux>(), TSD_COMPTAJOURNAUX,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
});
} // namespace
