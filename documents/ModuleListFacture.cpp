/*
 * Builds the SQL for a document's lines, holds those lines in a dataset, and runs numbering,
 * merging, lot, charge and amount work over them. Calculations copy rows into plain records, hand
 * them to a calculator built from the document's context, then write back what differs. One helper
 * does this for the current line and leaves it in edit; another does it for the whole set after
 * posting the line being typed. The document parameters and category steer which rules apply, and
 * answers costing a query, such as charge support and the VAT list, are kept after first use.
 */
#include "documents/ModuleListFacture.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/LigneChamps.h"
#include "documents/ListeLotsInfoParams.h"
#include "framework/Formes.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/engine/DistribCharge.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"

#include <cmath>

namespace {

// The zero casts reserve typed columns that the query itself leaves at 0.0. TVA is a percentage:
// PRIXUHT 100 with TVA 19 gives PUTTC 119. ARTICLE and CATARTICLE are inner joins, so a line
// without an article or category is not returned, while a missing mark, lot or depot only leaves
// nulls. The final order is the one checkNordre relies on. Both parameters must be bound before
// opening.
const QString kSelect = QStringLiteral(
    "select CA.TYPEX as TYPEART, CA.id as CATART, CA.CATEGORIE as CATARTICLE, A.CODEARTICLE, A.DESIGNATION, "
    "A.UNITE, M.NOM as MARQUE, A.CODEDOUANE,\r\n"
    "       A.QUTCARTON as ARTQUTCARTON, A.RAYONNAGE, A.TVAACHAT, A.TVAVENTE, A.TAXE as ARTTAXE, "
    "A.CHARGEFIXE, "
    "A.PUAREF, A.PUAREFDEVISE, A.RUBRIQUE,\r\n"
    "       A.POIDS as ARTPOIDS, A.VOLUME as ARTVOLUME, A.TAXEPOIDS as ARTTAXEPOIDS, A.TAXEVOLUME as "
    "ARTTAXEVOLUME, A.TAXEUNIP as ARTTAXEUNIP,\r\n"
    "       A.TAXEUNIQ as ARTTAXEUNIQ, A.LONGUEUR as ARTLONGUEUR, A.LARGEUR as ARTLARGEUR, A.HAUTEUR as "
    "ARTHAUTEUR, A.FABRICANT, A.QUTSACHET as ARTQUTSACHET,\r\n"
    "       A.QUTPALETTE as ARTQUTPALETTE, A.CODEABARRE, A.CODEABARRE2, A.CODEABARRE3, A.CODEABARRE4, "
    "A.REFERENCE, AD.NOM as DEPOT, CP.CATEGORIE as CATPRIX,\r\n"
    "       cast(0.0 as double precision) as STOCK, cast(0.0 as double precision) as STOCKMAG, cast(0.0 as "
    "double precision) as STOCKMAGDEST, cast(0.0 as double precision) as MARGE,\r\n"
    "       cast(0.0 as double precision) as MARGEP, LF.PRIXUHT * LF.QUTCARTON as PUVCARTON, LF.PRIXUHT * (1 "
    "+ "
    "LF.TVA / 100) as PUTTC,\r\n"
    "       LF.MONTANTHT * (1 + LF.TVA / 100) as MONTANTTC, LO.NOM as NUMLOT, LO.DATELOT, LO.DATEPEREMPT,\r\n"
    "       CASE WHEN LO.id IS NOT NULL THEN 'O' ELSE 'N' END AS FLAGLOT,\r\n"
    "       LF.QUNTCOMM AS QCOMOLD, LF.QUNTLIVREE AS QLIVOLD,\r\n"
    "       cast(0.0 as double precision) as STOCKPREC, cast(0.0 as double precision) as VALEURPREC,\r\n"
    "       cast(0.0 as double precision) as STOCKDIFF, cast(0.0 as double precision) as VALEURDIFF,\r\n"
    "       LF.*\r\n"
    "from V_LISTFACTURE_COMPLETE LF\r\n"
    "join ARTICLE A on A.id = LF.codeart_id\r\n"
    "join CATARTICLE CA on CA.id = A.codecat_id\r\n"
    "left join MARQUE M on M.id = LF.codemark_id\r\n"
    "left join ARTDEPOT AD on AD.id = A.codeartdepot_id\r\n"
    "left join CATPRIX CP on CP.id = LF.codecatprix_id\r\n"
    "left join LOT LO on LO.id = LF.lot_id\r\n"
    "where LF.TYPEX = :TYPELISTFACT and\r\n"
    "      LF.codefact_id = :CODEFACT\r\n"
    "order by LF.NORDRE, LF.NORDREDUP\r\n");

// CatTva() reads this by position, id at 0 and TVA at 2, so reordering the columns would break it.
const QString kCatTva = QStringLiteral("select id, CATEGORIE, TVA from CATTVA order by TVA, CATEGORIE");

// The "is not distinct from" test lets a null mark match lots that have no mark; a plain "=" would
// match none of them.
const QString kLotsArticle = QStringLiteral(
    "select count(*) from LOT L where L.codeart_id = :CODEART and L.codemark_id is not distinct "
    "from :CODEMARK AND L.datesuppression IS NULL");
// SetInfoLot reads these four columns by index, from 0 to 3, so their order must stay as it is.
const QString kLot = QStringLiteral("select NOM, DATELOT, DATEPEREMPT, QUANTITE from LOT where id = :id");
const QString kLiensCharges = QStringLiteral(
    "select distinct CF.id from DOCLIENFACTURE DLF join CATLIENFACTURE CLF on CLF.id = DLF.codecat_id and "
    "CLF.TYPEX = :TYPELIEN and CLF.catfact_id = :CATFACT join CATFACTURE CF on CF.id = DLF.catfact_id");

QString Disposer(const QStringList &AItems) {
    return QStringLiteral("  ") + AItems.join(QStringLiteral(",\r\n  ")) + QStringLiteral("\r\n");
}

TGUID Guid(const TDataSet &ADs, const char *ANom) {
    return ADs.FieldByName(QString::fromLatin1(ANom))->AsGuid();
}
double Nombre(const TDataSet &ADs, const char *ANom) {
    return ADs.FieldByName(QString::fromLatin1(ANom))->AsFloat();
}
int32_t Entier(const TDataSet &ADs, const char *ANom) {
    return ADs.FieldByName(QString::fromLatin1(ANom))->AsInteger();
}

// Moves to line ARecNo (from 1).
void Aller(TDataSet &ADs, int ARecNo) {
    ADs.SetRecNo(ARecNo);
}

// Before a pass over every line: the line being typed is posted first. False when there is no
// line to visit.
bool LignesAParcourir(TDataSet &ADs) {
    if (!ADs.Active())
        return false;
    // Posting comes before the count because a line still being inserted is not part of
    // RecordCount; a document whose first line is being typed would otherwise look empty.
    if (ADs.State() == dsEdit || ADs.State() == dsInsert)
        ADs.Post();
    return ADs.RecordCount() > 0;
}

// Keeps a dataset's controls disabled for a scope.
class TAffichageSuspendu {
public:
    // The destructor re-enables the controls on every way out of the scope, early returns and
    // exceptions included, so the disable count stays balanced.
    explicit TAffichageSuspendu(TDataSet &ADs) : FDs(ADs) { FDs.DisableControls(); }
    ~TAffichageSuspendu() { FDs.EnableControls(); }
    TAffichageSuspendu(const TAffichageSuspendu &) = delete;
    TAffichageSuspendu &operator=(const TAffichageSuspendu &) = delete;

private:
    TDataSet &FDs;
};

} // namespace

// --- statements ---

const QStringList &ColonnesListFacture() {
    // Both the insert and the update are generated from this one list, and each name doubles as
    // its parameter name. The text is split on single spaces: a fragment without its trailing
    // space would fuse two names, and a double space would produce an empty column.
    static const QStringList cols =
        QStringLiteral(
            "id typex codefact_id codeperiode_id codeart_id codemark_id codecatprix_id mag_id magdest_id "
            "lot_id "
            "quantunite quantcarton quantsachet quantpalette quantgratuite quantite montantht montantcharge "
            "chargeglobale totaltva totaltaxe totalrem qutcarton qutsachet qutpalette qutgratuite prixuht "
            "remise "
            "remisequt tva taxe cump puachat cuachat puadevise datepuachat derdatesort stocksecurite "
            "inventaire "
            "libelle datesaisie poids volume numinvent nordre nordredup remisepglob flgoldvers "
            "codefactartcompos_id codeartcompos_id compquantunite compquantcarton compqutcarton complargeur "
            "complongueur comphauteur compnombre compquantite comptaux compcoeff comptype compauto numdoc "
            "quantfact quantrecu quantavar quantconf quantest quntcomm quntlivree quntrest reffour desfour "
            "puafour thtdevise totalpoids totalvolume totaltaxeunip totaltaxeuniq totaltaxepoids "
            "totaltaxevolume cuadinar taxeunip taxeuniq taxepoids taxevolume largeur longueur hauteur nombre "
            "idxi idxf noidx dateentree datesortie poidsvide poidscharge info1 info2 info3 numserie qutmax "
            "cliartpayrem artcliremise commisval commistaux codetva_id")
            .split(QLatin1Char(' '));
    return cols;
}

QString ListFactureSelectSQL() {
    return kSelect;
}

// New lines go straight into the table, as the view's writer puts them there (a new key when the
// line has none, the creation stamp of the server's clock): the dataset sends every new line of a
// save in one statement, so the table's rules see them as one write of the document, not as one
// statement a line as the view's row trigger would make of them.
QString ListFactureInsertSQL() {
    // The two lists are built in step, so position i of one matches position i of the other;
    // anything appended to the columns needs its value appended too. RETURNING id hands back the
    // key when coalesce had to generate it.
    QStringList colonnes = ColonnesListFacture(), params;
    for (const QString &c : colonnes)
        params << (c == QLatin1String("id") ? QStringLiteral("coalesce(:id, uuidv7())")
                                            : QLatin1Char(':') + c);
    colonnes << QStringLiteral("datecreation");
    params << QStringLiteral("now()");
    return QStringLiteral("INSERT INTO LISTFACTURE (\r\n") + Disposer(colonnes) +
           QStringLiteral(") VALUES (\r\n") + Disposer(params) + QStringLiteral(") RETURNING id\r\n");
}

QString ListFactureUpdateSQL() {
    QStringList sets;
    // The key is left out of the SET list because it only serves to find the row. Unlike the
    // insert, this statement goes through the view.
    for (const QString &c : ColonnesListFacture())
        if (c != QLatin1String("id"))
            sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE V_LISTFACTURE_COMPLETE SET\r\n") + Disposer(sets) +
           QStringLiteral("WHERE id = :id\r\n");
}

QString ListFactureDeleteSQL() {
    return QStringLiteral("DELETE FROM V_LISTFACTURE_COMPLETE WHERE id = :id\r\n");
}

TGUID ChoisirLotParFenetre(const TGUID &Acodeart, const TGUID &AcodeMark) {
    const QString classe = QStringLiteral("TfoKvListeLots");
    TFormeItem *item = Formes().ActionByClassName(classe);
    if (!item) {
        // Without the lots list the line simply gets no lot; the user can set it later.
        ErrorSink::Journaliser(Exception(TexteClasseNonTrouvee(classe)), QStringLiteral("Choix du lot"));
        return TGUID();
    }
    TGUID choisi;
    // The first callback passes the article and mark to the window before it is used, and the
    // second reads the chosen id. If the second is not called, choisi stays empty and the caller
    // gets no lot.
    item->execute(
        [&](TCustomInfoParams &p) {
            if (auto *l = dynamic_cast<TListeLotsInfoParams *>(&p)) {
                l->codeart = Acodeart;
                l->codemark = AcodeMark;
            }
        },
        [&](TCustomInfoParams &p) { choisi = p.Id(); }, false);
    return choisi;
}

// --- lifecycle ---

TKvModuleListFacture::TKvModuleListFacture(QObject *AOwner, TDocInfoParams *AInfoParams)
    : QObject(AOwner), infoparams(AInfoParams), FlistDoc(AOwner) {
    // Both datasets are only configured here, not opened. The handwritten insert, update and
    // delete statements are needed because the select joins several tables.
    Flistfacture = std::make_unique<TKvPgDataSet>();
    Flistfacture->SetName(QStringLiteral("listfacture"));
    Flistfacture->SetDatabase(TInfoUserDossier::IbFacturation());
    Flistfacture->SetKeyFieldName(QStringLiteral("id"));
    Flistfacture->SetSQL(ListFactureSelectSQL());
    Flistfacture->SetSQLInsert(ListFactureInsertSQL());
    Flistfacture->SetSQLUpdate(ListFactureUpdateSQL());
    Flistfacture->SetSQLDelete(ListFactureDeleteSQL());

    Fcattva = std::make_unique<TKvPgDataSet>();
    Fcattva->SetName(QStringLiteral("cattva"));
    Fcattva->SetDatabase(TInfoUserDossier::IbFacturation());
    Fcattva->SetKeyFieldName(QStringLiteral("id"));
    Fcattva->SetSQL(kCatTva);

    // This flag is set for document type 8 only, and Contexte() later passes it on to the
    // calculator. It is read once, so a later change of category would not update it.
    if (TypeDoc() == 8 && CatInfo())
        FPeriodePrecStock = CatInfo()->HasPeridePrecedante();
}

TKvModuleListFacture::~TKvModuleListFacture() = default;

TCategorieFacture *TKvModuleListFacture::CatInfo() const {
    return infoparams ? infoparams->CatInfo() : nullptr;
}

int32_t TKvModuleListFacture::TypeDoc() const {
    // Missing parameters and an unset type both read as 0, so callers can compare the result
    // without testing for null.
    return infoparams ? infoparams->TypeX().value_or(0) : 0;
}

int32_t TKvModuleListFacture::TypeCategorie() const {
    return CatInfo() ? CatInfo()->Typex() : 0;
}

bool TKvModuleListFacture::isNewDoc() const {
    // A document without parameters counts as new, just like one whose id is still empty.
    return !infoparams || infoparams->Id().IsEmpty();
}

// Changing the type also restamps every loaded line with the type and both stores taken from the
// document parameters. The same value again does nothing, so it cannot be used to refresh the
// stores alone. Set the type before the first SupportCharges(0): that answer depends on it and is
// then kept.
void TKvModuleListFacture::SetTypeListfact(int32_t Value) {
    if (Value == FtypeListfact)
        return;
    FtypeListfact = Value;
    const TGUID mag = infoparams ? infoparams->mag() : TGUID();
    const TGUID magDest = infoparams ? infoparams->MagDest() : TGUID();
    ScanRecords(true, [&] {
        Flistfacture->FieldByName(QStringLiteral("typex"))->SetAsInteger(Value);
        Flistfacture->FieldByName(QStringLiteral("mag_id"))->SetAsGuid(mag);
        Flistfacture->FieldByName(QStringLiteral("magdest_id"))->SetAsGuid(magDest);
    });
}

void TKvModuleListFacture::ChangeMag(const TGUID &AMagExp) {
    ScanRecords(true, [&] { Flistfacture->FieldByName(QStringLiteral("mag_id"))->SetAsGuid(AMagExp); });
}

void TKvModuleListFacture::ChangeMagDest(const TGUID &AMagDest) {
    // The destination is remembered even when the dataset is closed and there is no line to stamp.
    FmagDest = AMagDest;
    ScanRecords(true, [&] { Flistfacture->FieldByName(QStringLiteral("magdest_id"))->SetAsGuid(AMagDest); });
}

void TKvModuleListFacture::ScanRecords(bool AEdit, const std::function<void()> &AProc) {
    // A closed dataset makes the pass a no-op, so callers need no check of their own. AEdit tells
    // whether the callback is going to change the rows.
    if (Flistfacture->Active())
        Flistfacture->ScanRecords(AEdit, AProc);
}

bool TKvModuleListFacture::ScanRecordsExit(bool AEdit, const std::function<bool()> &AProc) {
    // A closed dataset returns false, the same answer as a pass whose dataset call returned false.
    return Flistfacture->Active() && Flistfacture->ScanRecordsExit(AEdit, AProc);
}

// --- order of lines ---

void TKvModuleListFacture::checkNordre() {
    // A line keeps its numbers when they follow the previous line's (as renumbered): a higher
    // number, or the next rank of the same duplicate group. Anything else (the 0/0 of lines of old
    // documents, a number out of order) takes the next number and rank 1.
    int32_t prec = 0, precDup = 0;
    // For example 1/1, 1/2, 0/0, 5/1, 3/1 becomes 1/1, 1/2, 2/1, 5/1, 6/1: gaps and duplicate
    // groups survive, while the third and last lines are renumbered from their predecessor.
    ScanRecords(true, [&] {
        TField *fn = Flistfacture->FieldByName(QStringLiteral("nordre"));
        TField *fd = Flistfacture->FieldByName(QStringLiteral("nordredup"));
        int32_t n = fn->AsInteger(), d = fd->AsInteger();
        // The n > 0 test matters at the start, where prec is 0: without it a line numbered 0/1
        // would pass as a further rank of a group 0.
        const bool suit = n > prec || (n == prec && n > 0 && d > precDup);
        if (!suit) {
            n = prec + 1;
            d = 1;
            fn->SetAsInteger(n);
            fd->SetAsInteger(d);
        }
        prec = n;
        precDup = d;
    });
}

// Stricter than checkNordre: numbers become 1 to n without gaps and duplicate groups are
// dissolved, so 1/1, 1/2, 5/1 becomes 1/1, 2/1, 3/1. Fields are set only when they are null or
// differ, which spares lines that are already right.
void TKvModuleListFacture::RecalculOrdre() {
    int32_t n = 0;
    ScanRecords(true, [&] {
        ++n;
        TField *fn = Flistfacture->FieldByName(QStringLiteral("nordre"));
        TField *fd = Flistfacture->FieldByName(QStringLiteral("nordredup"));
        if (fn->IsNull() || fn->AsInteger() != n)
            fn->SetAsInteger(n);
        if (fd->IsNull() || fd->AsInteger() != 1)
            fd->SetAsInteger(1);
    });
}

int32_t TKvModuleListFacture::NextOrdre() const {
    // The maximum is searched over all lines rather than taken from the last one, since the
    // current order may not follow the numbers. An empty or closed dataset gives 1.
    int32_t maxi = 0;
    if (Flistfacture->Active())
        Flistfacture->ScanRecords(false, [&] { maxi = std::max(maxi, Entier(*Flistfacture, "nordre")); });
    return maxi + 1;
}

void TKvModuleListFacture::CheckListfactureOrphelin() {
    TKvPgDataSet &ds = *Flistfacture;
    if (!LignesAParcourir(ds))
        return;
    const TBookmark position = ds.GetBookmark();
    TAffichageSuspendu affichage(ds);
    // From the last line up, so that a deletion moves none of the lines still to visit.
    for (int r = ds.RecordCount(); r >= 1; --r) {
        Aller(ds, r);
        // A line survives if it has either an article or a composed article; only one with neither
        // is deleted.
        if (Guid(ds, "codeart_id").IsEmpty() && Guid(ds, "codeartcompos_id").IsEmpty())
            ds.Delete();
    }
    // The line the user was on may be among those deleted, in which case its bookmark no longer
    // leads anywhere.
    if (ds.BookmarkValid(position))
        ds.GotoBookmark(position);
}

// Merges later lines into the first one with the same key, adding quantities and amounts and
// deriving the price again from the sums. The price is not part of the key, so lines at different
// prices do merge. The dataset ends up in edit on the current line if any line remains.
void TKvModuleListFacture::RemoveDupArticles() {
    TKvPgDataSet &ds = *Flistfacture;
    if (!LignesAParcourir(ds))
        return;
    const TBookmark position = ds.GetBookmark();
    // Type 5 documents are summed on the foreign-currency amount, and their unit price is rebuilt
    // in that currency; all others use montantht.
    const bool devise = TypeDoc() == 5;
    const char *champMontant = devise ? "thtdevise" : "montantht";
    // Lines merge only when every member is equal. The comparison is exact, dimensions included,
    // so a differing label or serial number keeps two lines apart.
    struct TCle {
        TGUID art, mark, compos, lot;
        double hauteur, largeur, longueur;
        QString libelle, numserie;
        bool operator==(const TCle &) const = default;
    };
    const auto cle = [&] {
        return TCle{Guid(ds, "codeart_id"),
                    Guid(ds, "codemark_id"),
                    Guid(ds, "codeartcompos_id"),
                    Guid(ds, "lot_id"),
                    Nombre(ds, "hauteur"),
                    Nombre(ds, "largeur"),
                    Nombre(ds, "longueur"),
                    ds.FieldByName(QStringLiteral("libelle"))->AsString(),
                    ds.FieldByName(QStringLiteral("numserie"))->AsString()};
    };
    {
        TAffichageSuspendu affichage(ds);
        // One context serves the whole pass, because building it can run queries.
        TContexteCalcul ctx = Contexte();
        for (int i = 1; i <= ds.RecordCount(); ++i) {
            Aller(ds, i);
            const TCle k = cle();
            double quantite = Nombre(ds, "quantite");
            double montant = Nombre(ds, champMontant);
            bool negatif = quantite < 0;
            bool fusion = false;
            // The index moves on only when line j is kept. After a deletion the following line
            // slides into j, and advancing would skip it.
            for (int j = i + 1; j <= ds.RecordCount();) {
                Aller(ds, j);
                const double m = Nombre(ds, champMontant);
                // A later line with an amount within 0.001 of zero stays separate, such as a free
                // line beside a charged one. The test is not applied to the receiving line i.
                if (std::fabs(m) > 0.001 && cle() == k) {
                    const double q = Nombre(ds, "quantite");
                    quantite += q;
                    montant += m;
                    negatif = negatif || q < 0;
                    fusion = true;
                    ds.Delete(); // the next line takes index j
                } else {
                    ++j;
                }
            }
            if (!fusion)
                continue;
            // The inner search has moved the cursor, so return to the receiving line before
            // deleting or editing it.
            Aller(ds, i);
            // A sale of 5 and a return of -5 cancel out and the line goes. Zero with no negative
            // quantity involved is kept, because nothing was offset.
            if (negatif && quantite == 0) {
                ds.Delete();
                --i; // the next line takes this index
                continue;
            }
            ds.Edit();
            TLigneChamps champs(ds);
            // The untouched copy is what Ecrire compares with later, so it has to be taken before
            // any change to L.
            const TLigneCalcul avant = champs.Lire();
            std::vector<TLigneCalcul> lignes{avant};
            TLigneCalcul &L = lignes.front();
            TCalculDocument doc(ctx, lignes);
            // With both a width and a length set, the isOnlyQuantie argument is false; otherwise
            // it is true. The last argument turns off the calculation, since amount and price are
            // set by hand below.
            doc.SetQuantite(L, quantite, !(L.largeur != 0 && L.longueur != 0), false);
            // The summed quantity is put back explicitly, so that it holds whatever SetQuantite
            // derived from it.
            L.quantite = quantite;
            if (devise) {
                L.thtdevise = montant;
                if (L.quantite != 0) {
                    L.puadevise = montant / L.quantite;
                    L.puvcarton = L.puadevise * L.qutcarton;
                }
            } else {
                L.montantht = montant;
                // The price becomes the weighted average: 10 pieces for 1000 and 5 for 650 give
                // 1650 / 15 = 110. The amount keeps the exact sum even where the price is rounded,
                // so price times quantity can differ slightly from it. A zero quantity leaves the
                // price alone.
                if (L.quantite != 0) {
                    L.prixuht =
                        CatInfo() ? CatInfo()->GetPrixArrondi(montant / L.quantite) : montant / L.quantite;
                    L.puvcarton = L.prixuht * L.qutcarton;
                }
            }
            champs.Ecrire(avant, L);
            ds.Post();
        }
        // Deletions leave holes in the numbers, so renumber while the controls are still disabled.
        RecalculOrdre();
        if (ds.BookmarkValid(position))
            ds.GotoBookmark(position);
    }
    if (ds.RecordCount() > 0)
        ds.Edit();
}

// --- lots ---

TGUID TKvModuleListFacture::choisirLot(const TGUID &Acodeart, const TGUID &acodeMark) {
    if (Acodeart.IsEmpty())
        return TGUID();
    auto q = TKvPgSql::CreateRead(kLotsArticle, true);
    q->ParamByName(QStringLiteral("CODEART"))->SetAsGuid(Acodeart);
    q->ParamByName(QStringLiteral("CODEMARK"))->SetAsGuid(acodeMark);
    q->Execute();
    // The user is asked only when there are at least two lots. A single lot is not assigned
    // automatically: the result is empty, as for none.
    if (q->Eof() || q->AsInt64(0) <= 1)
        return TGUID();
    // The choice is delegated to a callback; when none is set, the line simply gets no lot.
    return ChoixLot ? ChoixLot(Acodeart, acodeMark) : TGUID();
}

// Copies the lot's details into the current line. An unknown lot leaves the line as it was. The
// method neither opens an edit nor posts, and it does not set lot_id; that is up to the caller.
void TKvModuleListFacture::SetInfoLot(const TGUID &AcodeLot) {
    auto q = TKvPgSql::CreateRead(kLot, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AcodeLot);
    q->Execute();
    if (q->Eof())
        return;
    TKvPgDataSet &ds = *Flistfacture;
    ds.FieldByName(QStringLiteral("numlot"))->SetAsString(q->AsString(0));
    for (int c : {1, 2}) {
        TField *f = ds.FieldByName(c == 1 ? QStringLiteral("datelot") : QStringLiteral("dateperempt"));
        // A null date must clear the field, or the date of the previously chosen lot would remain
        // on the line.
        if (q->AsIsNull(c))
            f->Clear();
        else
            f->SetAsDateTime(q->AsDateTime(c));
    }
    // A lot fixes the carton size of its lines.
    if (q->AsFloat64(3) > 0)
        ds.FieldByName(QStringLiteral("qutcarton"))->SetAsFloat(q->AsFloat64(3));
}

// --- linked charges ---

bool TKvModuleListFacture::SupportCharges(int32_t aTypeLien) {
    // FSupportCharges is -1 until first asked, then 0 or 1. Only the general question, type 0, is
    // cached; asking about a specific link type goes through the checks each time.
    if (aTypeLien == 0 && FSupportCharges != -1)
        return FSupportCharges == 1;
    const int32_t kind = TypeCategorie();
    bool reponse = false;
    // A nonzero kind implies that a category exists, which is why the lambda below can use
    // CatInfo() without a test.
    if ((kind == 3 || kind == 5 || kind == 9) && FtypeListfact > 0) {
        const auto existe = [&](int32_t t) {
            auto q = TKvPgSql::CreateRead(kLiensCharges, true);
            q->ParamByName(QStringLiteral("TYPELIEN"))->SetAsInteger(t);
            q->ParamByName(QStringLiteral("CATFACT"))->SetAsGuid(CatInfo()->Code());
            q->Execute();
            return !q->Eof();
        };
        const auto convient = [&](int32_t t) {
            switch (kind) {
            case 3:
                return t == 12;
            case 5:
                return t == 10 || t == 11 || t == 12;
            default:
                return t == 13;
            }
        };
        if (aTypeLien == 0) {
            // The first link type found decides, even if a later one would suit. A category of
            // kind 3 linked through both 10 and 12 stops at 10, which does not suit it, and the
            // answer is no.
            for (int32_t t : {10, 11, 12, 13})
                if (existe(t)) {
                    reponse = convient(t);
                    break;
                }
        } else {
            // The suitability test comes first because it is free, whereas existe() runs a query.
            reponse = convient(aTypeLien) && existe(aTypeLien);
        }
        // A positive answer also records the link type that CheckCharge uses, so SupportCharges
        // must have run before FtypelienCharge is read.
        if (reponse)
            FtypelienCharge = kind == 9 ? 13 : 12;
    }
    if (aTypeLien == 0)
        FSupportCharges = reponse ? 1 : 0;
    return reponse;
}

TCalCulDistribCharge *TKvModuleListFacture::Charges() {
    // The calculator is created on first need and owned by this module. Categories without charges
    // get a null pointer, which callers have to expect.
    if (!FCharges && SupportCharges())
        FCharges = std::make_unique<TCalCulDistribCharge>();
    return FCharges.get();
}

bool TKvModuleListFacture::CheckCharge() {
    if (!SupportCharges())
        return false;
    // This cannot be null here, since SupportCharges() has just answered yes and Charges() reuses
    // that answer.
    TCalCulDistribCharge *c = Charges();
    const TGUID id = infoparams ? infoparams->Id() : TGUID();
    // Kind 5 can carry charges of three link types, each calculated separately; the other kinds
    // use the single type recorded earlier.
    if (TypeCategorie() == 5) {
        for (int32_t t : {10, 11, 12})
            c->CalculChargesSql(id, t);
    } else {
        c->CalculChargesSql(id, FtypelienCharge);
    }
    return true;
}

bool TKvModuleListFacture::SupportVehicule() const {
    return CatInfo() && CatInfo()->Flgvehicule();
}

// --- computation ---

const std::vector<TCatTvaLigne> &TKvModuleListFacture::CatTva() {
    if (!FCatTva) {
        // The list is filled locally and stored only once complete, so a query that throws leaves
        // the cache unset and the next call tries again. Once stored, it is not read again, and
        // later changes to the rates are not seen by this module.
        auto cats = std::make_unique<std::vector<TCatTvaLigne>>();
        auto q = TKvPgSql::CreateRead(kCatTva, true);
        q->SetForwardOnly(true);
        q->Execute();
        while (!q->Eof()) {
            cats->push_back({q->AsUuid(0), q->AsFloat64(2)});
            q->Next();
        }
        FCatTva = std::move(cats);
    }
    return *FCatTva;
}

// Gathers what the calculator needs to know about the document. Values come from the parameters
// first, then from the open document record, which wins for the client because it reflects what is
// being typed. The result holds a raw pointer to the module's charge calculator, so it must not
// outlive the module.
TContexteCalcul TKvModuleListFacture::Contexte() {
    TContexteCalcul c;
    if (CatInfo())
        c.Categorie = TCategorieCalcul::De(*CatInfo());
    if (infoparams) {
        c.TypeX = TypeDoc();
        c.CatBCommand = infoparams->CatBCommand();
        c.Caissier = infoparams->Caissier();
        c.codecli_id = infoparams->CodeCli();
    }
    // In browse state an empty dataset has no record to read. In edit or insert state there is
    // one, even when the dataset still counts as empty.
    if (modFact && modFact->Facture() && modFact->Facture()->Active() &&
        (modFact->Facture()->State() != dsBrowse || !modFact->Facture()->IsEmpty())) {
        const TDataSet &f = *modFact->Facture();
        if (TField *d3 = f.FindField(QStringLiteral("d3cours")))
            c.D3COURS = d3->AsFloat();
        if (TField *tr = f.FindField(QStringLiteral("transport")))
            c.TRANSPORT = tr->AsFloat();
        if (TField *cli = f.FindField(QStringLiteral("codecli_id")))
            c.codecli_id = cli->AsGuid();
    }
    c.TypeListfact = FtypeListfact;
    c.FPeriodePrecStock = FPeriodePrecStock;
    c.Charges = CatInfo() ? Charges() : nullptr;
    // Copied only when set, so the context otherwise keeps its own default.
    if (doCalCulprixPreoduit)
        c.doCalCulprixPreoduit = doCalCulprixPreoduit;
    return c;
}

namespace {

// Runs AOp on the current line's record and writes back what it changed. An import file's line
// needs the foreign-currency value of every line, so all rows are read for it (the edited row
// with its edited values); other documents read the current row only.
template <class Op> auto SurLigneCourante(TKvModuleListFacture &AModule, TKvPgDataSet &ADs, Op &&AOp) {
    // The row must be in edit before the results are written. It is not posted here, so the user
    // can still cancel.
    if (ADs.State() == dsBrowse)
        ADs.Edit();
    TContexteCalcul ctx = AModule.Contexte();
    TLigneChamps champs(ADs);
    std::vector<TLigneCalcul> lignes;
    size_t courante = 0;
    if (ctx.Categorie.Typex() == 5) {
        const int n = ADs.RecordCount();
        const bool nouvelle = ADs.State() == dsInsert;
        // An inserted row is not in RecordCount yet, so it gets an extra slot at the end: with 3
        // saved lines and a new one there are 4 records and the current index is 3. Row indexes
        // start at 0 here, unlike record numbers.
        lignes.resize(size_t(n + (nouvelle ? 1 : 0)));
        for (int r = 0; r < int(lignes.size()); ++r)
            ADs.ReadRow(r, [&] { champs.Lire(lignes[size_t(r)]); });
        courante = nouvelle ? size_t(n) : size_t(std::max(0, ADs.ActiveRow()));
    } else {
        lignes.resize(1);
    }
    champs.Lire(lignes[courante]);
    // Taken after reading and before the operation, so that Ecrire can tell which fields the
    // operation changed.
    const TLigneCalcul avant = lignes[courante];
    TCalculDocument doc(ctx, lignes);
    auto resultat = AOp(doc, lignes[courante]);
    champs.Ecrire(avant, lignes[courante]);
    return resultat;
}

} // namespace

TEditionLigne TKvModuleListFacture::calculHorizontal() {
    return SurLigneCourante(*this, *Flistfacture,
                            [](TCalculDocument &d, TLigneCalcul &L) { return d.calculHorizontal(L); });
}

double TKvModuleListFacture::SetQuantite(double val, bool isOnlyQuantie, bool DoCalcul) {
    // Returns what the calculator reports, while the changed fields have already been written to
    // the line.
    return SurLigneCourante(*this, *Flistfacture, [&](TCalculDocument &d, TLigneCalcul &L) {
        return d.SetQuantite(L, val, isOnlyQuantie, DoCalcul);
    });
}

void TKvModuleListFacture::ActualiseMarge() {
    SurLigneCourante(*this, *Flistfacture, [](TCalculDocument &d, TLigneCalcul &L) {
        d.ActualiseMarge(L);
        // The helper stores the operation's result in a variable, so the lambda has to return
        // something; the 0 is discarded.
        return 0;
    });
}

double TKvModuleListFacture::GetPrixAchat() {
    // Although it reads like a getter, this puts the current line in edit and writes back any
    // field the calculator changes.
    return SurLigneCourante(*this, *Flistfacture,
                            [](TCalculDocument &d, TLigneCalcul &L) { return d.GetPrixAchat(L); });
}

double TKvModuleListFacture::GetRemise() {
    return SurLigneCourante(*this, *Flistfacture,
                            [](TCalculDocument &d, TLigneCalcul &L) { return d.GetRemise(L); });
}

void TKvModuleListFacture::SetLigneTva(const TGUID &ACodeTva, double ATaux) {
    // Fetched before the line is put in edit, so a failing query leaves the row's state untouched.
    const std::vector<TCatTvaLigne> &cats = CatTva();
    SurLigneCourante(*this, *Flistfacture, [&](TCalculDocument &d, TLigneCalcul &L) {
        d.SetLigneTva(cats, L, ACodeTva, ATaux);
        return 0;
    });
}

namespace {

// A pass over every line: each row read once into a record, the operation run over all of them,
// then only the changed fields written back (an unchanged row is left unmodified).
template <class Op> void SurToutesLesLignes(TKvModuleListFacture &AModule, Op &&AOp) {
    TKvPgDataSet &ds = *AModule.listfacture();
    if (!LignesAParcourir(ds))
        return;
    TLigneChamps champs(ds);
    std::vector<TLigneCalcul> avant;
    avant.reserve(size_t(ds.RecordCount()));
    AModule.ScanRecords(false, [&] { champs.Lire(avant.emplace_back()); });
    // The operation works on a copy while avant keeps the values as read; the write-back needs
    // both to find the differences.
    std::vector<TLigneCalcul> lignes = avant;
    TContexteCalcul ctx = AModule.Contexte();
    TCalculDocument doc(ctx, lignes);
    AOp(doc);
    // Records and rows are paired by position only. The operation must therefore not add, remove
    // or reorder records, and both passes must visit the rows in the same order.
    size_t i = 0;
    AModule.ScanRecords(true, [&] {
        champs.Ecrire(avant[i], lignes[i]);
        ++i;
    });
}

} // namespace

void TKvModuleListFacture::calculVertical() {
    SurToutesLesLignes(*this, [](TCalculDocument &d) { d.calculVertical(); });
    // Runs after the pass so that the line results are already in the dataset. It is called even
    // when there was no line to calculate.
    calculStocksVert();
}

void TKvModuleListFacture::ActualiseTTCVert() {
    SurToutesLesLignes(*this, [](TCalculDocument &d) { d.ActualiseTTCVert(); });
}

void TKvModuleListFacture::ActualiseRemise() {
    SurToutesLesLignes(*this, [](TCalculDocument &d) { d.ActualiseRemise(); });
}

void TKvModuleListFacture::CalculerPrixAChat() {
    SurToutesLesLignes(*this, [](TCalculDocument &d) { d.CalculerPrixAChat(); });
}

// Rescales the components of one composed article and returns the sum of their amounts, from which
// a caller can value the whole. An empty id returns 0 at once, since it would otherwise match
// every line that belongs to no composition.
double TKvModuleListFacture::RecalculQuantiteComposition(const TGUID &ACompos, double ARatio) {
    double somme = 0;
    if (ACompos.IsEmpty())
        return somme;
    SurToutesLesLignes(*this, [&](TCalculDocument &d) {
        for (TLigneCalcul &L : d.Lignes()) {
            if (L.codefactartcompos_id != ACompos)
                continue;
            // A component with compquantite 2 and a ratio of 3 gets quantity 6. Calculation is
            // turned off here because the price is replaced by cump on the next line;
            // calculHorizontal then computes the amount from both.
            d.SetQuantite(L, L.compquantite * ARatio, false, false);
            L.prixuht = L.cump;
            d.calculHorizontal(L);
            somme += L.montantht;
        }
    });
    return somme;
}

// The caller must supply a valid pointer. The totals are reset first, so a closed dataset yields
// defaults rather than stale figures.
void TKvModuleListFacture::CalculInfoTotaux(TCalCulTotaux *pinfo) {
    *pinfo = TCalCulTotaux();
    TKvPgDataSet &ds = *Flistfacture;
    if (!ds.Active())
        return;
    TLigneChamps champs(ds);
    std::vector<TLigneCalcul> lignes;
    // Rows are read without posting the line being typed and nothing is written back, so asking
    // for totals does not disturb an edit in progress.
    ScanRecords(false, [&] { champs.Lire(lignes.emplace_back()); });
    TContexteCalcul ctx = Contexte();
    TCalculDocument doc(ctx, lignes);
    doc.CalculInfoTotaux(pinfo);
}
