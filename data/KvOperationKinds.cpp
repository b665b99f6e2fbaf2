/*
 * Turns the numeric codes stored in a dossier into French labels and default number masks, and
 * tells which group a code belongs to. The texts sit in constant tables where the position gives
 * the code: Row turns a code counted from 1 into a row or nullptr, and Text makes the QString. The
 * two journal lists go through Label instead, which also reports the end of the list. What a code
 * without row or text yields is settled in each lookup: a generic label, the MissingMask text or
 * an empty string. Nothing here changes at run time, so calls may come in any order.
 */
#include "data/KvOperationKinds.h"

#include <iterator>

namespace OperationKinds {

namespace {

struct DocKindRow {
    const char *name;
    const char *mask; // nullptr: no default mask
};

// Index = typex - 1.
const DocKindRow DocKinds[] = {
    {"Facture de Vente", "FV@yy/#####"},
    {"Avoir sur Vente", "FAV@yy/#####"},
    {"Facture d'Achat", "FA@yy/#####"},
    {"Avoir sur Achat", "FAA@yy/#####"},
    {"Importation", "DI@yy/#####"},
    {"Cession Magasin", "CSM@yy/#####"},
    {"Cession Inventaire", "CIM@yy/#####"},
    {"Stock Initial", "SI@yy/#####"},
    {"Production", "PRD@yy/#####"},
    {"Régularisation", "REG@yy/#####"},
    {"Composition", "COP@yy/#####"},
    {"Solde Initial", "SIC@yy/#####"},
    {"Règlement Client", "REGC@yy/#####"},
    {"Règlement Fournisseur", "REGF@yy/#####"},
    {"Règlement Charges", "REGG@yy/#####"},
    {"Règlement Employés", "REGE@yy/#####"},
    {"Trésorerie Initiale", nullptr},
    {"Trésorerie", "TRES@yy/#####"},
    {"Échéancier", "ECHE@yy/#####"},
    {"Fiche de Paie", "PAYE@yy/#####"},
    {"Maintenance", "MAI@yy/#####"},
    {"Location", "LOCAT@yy/#####"},
    {"Raccourci Document", "RACDOC/#####"},
    {"Régul. Compte Tiers", "REG_CT@yy/###"},
    {"Régul. Compte Banque", "REG_CB@yy/###"},
    {"Réservation / Devis", "RSV@yy/#####"},
    {"Article Composé", "ARTCOMP/#####"},
    {"Avoir Production", "AV_PROD@yy/####"},
    {"Commande Client", "COM_CLI@yy/#####"},
    {"Commande Fournisseur", "COM_FOU@yy/#####"},
    {"Bon d'Avarie", "B_AVARIE@yy/#####"},
    {"Avoir Location", "AV_LOCAT@yy/#####"},
    {"Ordre de fabrication", "OF@yy/#####"},
};
// Catches a row added or dropped without its code in the header. It can't catch two rows swapped,
// which would give both kinds the wrong label and mask.
static_assert(std::size(DocKinds) == DocKindCount);

struct KindRow {
    const char *caption; // nullptr: none fixed by the program
    const char *mask;
};

// Same position rule as DocKinds: code 11 reads index 10, the first row without a caption. Such a
// row must stay in place, or every later kind would shift by one.
const KindRow ArtKinds[] = {
    {"Produit fini", "PR#####"},
    {"Revente en l'état", "RE#####"},
    {"Semi-fini", "PSF#####"},
    {"Matière première", "MA#####"},
    {"Charge production", "CP#####"},
    {"Consommable", "CC#####"},
    {"Prestation service", "PRS#####"},
    {"Investissement", "INV#####"},
    {"Location", "LOC#####"},
    {"Maintenance", "MAI#####"},
    {nullptr, "FINA#####"},
    {nullptr, "ECH#####"},
    {nullptr, "RPAY#####"},
    {nullptr, "G50-#####"},
    {"Article composé", "CMP#####"},
    {"Déchet / Rebut", "REB#####"},
};
static_assert(std::size(ArtKinds) == ArtKindCount);

// Codes run left to right, then down: MAG is 4, INV 5 and TRANS 10.
const KindRow CliKinds[] = {
    {"Clients", "CLI#####"}, {"Fournisseurs", "FOU#####"},    {"Mixtes", "MIX#####"}, {nullptr, "MAG#####"},
    {nullptr, "INV#####"},   {nullptr, "CHG#####"},           {nullptr, "EMP#####"},  {nullptr, "ASS#####"},
    {nullptr, "STK#####"},   {"Transporteurs", "TRANS#####"},
};
static_assert(std::size(CliKinds) == CliKindCount);

// Both treasury tables are indexed by the same kind but differ in wording: kind 2 is "Remise de
// chèque" as a title and "Compte d'attente" in the set-up.
const char *const TresorTitles[] = {"Caisse", "Remise de chèque", "Banque"};
const char *const TresorCaptions[] = {"Caisse", "Compte d'attente", "Compte banque"};
const char *const JournalTables[] = {"CONNEXION", "DOCUMENTS", "ARTICLES", "TIERS", "TARIFS", "REMISES"};
const char *const JournalOpers[] = {
    "CONNEXION USER LOGIN", "DECONNEXION USER LOGOUT", "AJOUT", "MODIFIATION", "EFFACEMENT",
    "ANNULATION DOCUMENT",  "IMPRESSION DOCUMENT"};

// The lower bound is tested first, so a zero or negative code never reaches the cast to size_t,
// where it would become huge. N comes from the array itself: with 33 document rows, 33 gives the
// last row and 34 gives nullptr.
template <typename T, size_t N> const T *Row(const T (&table)[N], int code) {
    return code >= 1 && size_t(code) <= N ? &table[code - 1] : nullptr;
}

QString Text(const char *s) {
    return s ? QString::fromUtf8(s) : QString();
}

// The end is read from the empty text, so an empty entry inside a table would stop a caller's
// count early. With the six journal tables, code 6 gives "REMISES" and false, code 7 an empty text
// and true.
QString Label(const char *const *table, int count, int code, bool &endOfList) {
    const QString s = code >= 1 && code <= count ? QString::fromUtf8(table[code - 1]) : QString();
    endOfList = s.isEmpty();
    return s;
}

} // namespace

// This text is not empty, so a caller can't detect a missing mask with isEmpty(); it has to
// compare with this value.
QString MissingMask() {
    return QStringLiteral("je l'ai oublié");
}

QString DocKindName(int typex) {
    const DocKindRow *r = Row(DocKinds, typex);
    return r ? Text(r->name) : QStringLiteral("Document (%1)").arg(typex);
}

// Kind 17 has a row but a null mask, kind 34 has no row; both end in MissingMask().
QString DocKindMask(int typex) {
    const DocKindRow *r = Row(DocKinds, typex);
    return r && r->mask ? Text(r->mask) : MissingMask();
}

// Relies on the stock kinds being numbered without a gap from 1 to 8.
bool IsDocKindStock(int typex) {
    return typex >= DOC_FACTURE_VENTE && typex <= DOC_STOCK_INITIAL;
}

int DocKindListSign(int typex) {
    switch (typex) {
    case DOC_AVOIR_VENTE:
    case DOC_AVOIR_ACHAT:
    case DOC_AVOIR_PRODUCTION:
    case DOC_AVOIR_LOCATION:
        return -1;
    default:
        return 1;
    }
}

QString ArtKindCaption(int typex) {
    const KindRow *r = Row(ArtKinds, typex);
    return r && r->caption ? Text(r->caption) : QStringLiteral("Type %1").arg(typex);
}

// Only the row is tested, because every article row has a mask. A row added with a null mask would
// give an empty text, not MissingMask().
QString ArtKindCodeMask(int typex) {
    const KindRow *r = Row(ArtKinds, typex);
    return r ? Text(r->mask) : MissingMask();
}

bool IsArtKindCharge(int typex) {
    return typex == ART_CHARGE_PRODUCTION || typex == ART_CONSOMMABLE;
}

QString CliKindCaption(int typex) {
    const KindRow *r = Row(CliKinds, typex);
    return r ? Text(r->caption) : QString();
}

QString CliKindCodeMask(int typex) {
    const KindRow *r = Row(CliKinds, typex);
    return r ? Text(r->mask) : MissingMask();
}

bool IsDocFamilyCode(int code) {
    return code >= FAM_DOC_FACTURE && code <= FAM_DOC_STOCK;
}
bool IsArtFamilyCode(int code) {
    return code >= FAM_ART_FACTURATION && code <= FAM_ART_STOCK;
}
bool IsCliFamilyCode(int code) {
    return code >= FAM_CLI_FACTURE && code <= FAM_CLI_COMPTE_CLI;
}

// The table holds plain pointers, so Row answers a pointer to a pointer: r says whether the kind
// exists, *r is its text.
QString TresorerieTitle(int kind) {
    const auto *r = Row(TresorTitles, kind);
    return r ? Text(*r) : QString();
}

QString TresorerieSetupCaption(int kind) {
    const auto *r = Row(TresorCaptions, kind);
    return r ? Text(*r) : QString();
}

QString JournalTableTitle(int code, bool &endOfList) {
    return Label(JournalTables, int(std::size(JournalTables)), code, endOfList);
}

QString JournalOperTitle(int code, bool &endOfList) {
    return Label(JournalOpers, int(std::size(JournalOpers)), code, endOfList);
}

} // namespace OperationKinds
