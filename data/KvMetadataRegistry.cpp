/*
 * Caches the operation types of the open dossier: kinds of documents, articles and third parties,
 * grouped in families, plus the links between documents. LoadFromDatabase reads four tables into
 * lists, then builds hashes from kind code to title and from family code to family name. Title
 * lookups and family checks use the hashes; questions that involve both a kind and its family, or
 * a flag, scan the lists. Masks, stock and charge rules come from OperationKinds and do not depend
 * on the load. Nothing here locks, so a reload must not run while another thread reads the
 * registry.
 */
#include "data/KvMetadataRegistry.h"

#include "data/KvOperationKinds.h"
#include "data/KvPgBinary.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"

#include <QtCore/QLocale>
#include <memory>

namespace {

std::unique_ptr<TMetadataRegistry> gRegistry;

Exception TypeError(const char *what, int code) {
    return Exception(QString::fromUtf8(what) + QString::number(code));
}

// The first row that matches, by scan; '' and end-of-list when none does.
template <class List, class Pred> QString TitleByScan(const List &list, bool &AEndOfList, Pred match) {
    // AEndOfList tells a row with an empty title from no row at all, since both return an empty
    // string.
    for (const auto &row : list) {
        if (match(row)) {
            AEndOfList = false;
            return row.Categorie;
        }
    }
    AEndOfList = true;
    return QString();
}

// Both codes must match, because the same kind may have a row in several families.
template <class List> QString TitleInFamily(const List &list, int typex, int family, bool &AEndOfList) {
    return TitleByScan(list, AEndOfList,
                       [&](const auto &r) { return r.Typex == typex && r.TypeOper == family; });
}

template <class List> bool HasRow(const List &list, int typex, int family) {
    for (const auto &r : list)
        if (r.TypeOper == family && r.Typex == typex)
            return true;
    return false;
}

template <class List>
void FillItems(const List &list, TCodeItems &AItems, const QString &familyTitle, int family) {
    TCodeItems items;
    // The first item stands for the whole family under code 0, the same convention as the
    // GetDocTitleType group of methods, where kind 0 asks for the family title.
    items.append({familyTitle, 0});
    for (const auto &r : list)
        if (r.TypeOper == family)
            items.append({r.Categorie, r.Typex});
    // The list is built aside and replaces the caller's, so earlier items do not remain.
    AItems = items;
}

// Flag test on article rows: a kind reads its first row, a family code any row of the family.
bool ArtFlag(const QList<TOperArtInfo> &arts, int ATypeArt, bool TOperArtInfo::*flag) {
    // Codes below 200 are kinds and the others families. For a kind the first row decides even if
    // a later one differs; for family 207, one row with the flag set is enough.
    if (ATypeArt < 200) {
        for (const TOperArtInfo &r : arts)
            if (r.Typex == ATypeArt)
                return r.*flag;
        return false;
    }
    for (const TOperArtInfo &r : arts)
        if (r.TypeOper == ATypeArt && r.*flag)
            return true;
    return false;
}

// A yes/no column, boolean or text: a text is yes when, trimmed and upper-cased, it reads O, T,
// TRUE, 1 or Y.
bool ReadFlag(TKvPgSql &q, int col) {
    // The const reference selects the readers that take a column index.
    const TKvPgSql &reader = q;
    if (q.FieldInfo(col).FieldType == PgOid::Bool)
        return reader.AsBoolean(col);
    QString text = reader.AsString(col);
    qsizetype b = 0, e = text.size();
    // Blanks and control characters up to 0x20 are cut at both ends. " o " thus becomes "O" and
    // reads yes, while "OUI" matches none of the accepted words and reads no.
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    text = QLocale().toUpper(text.mid(b, e - b));
    return text == QLatin1String("O") || text == QLatin1String("T") || text == QLatin1String("TRUE") ||
           text == QLatin1String("1") || text == QLatin1String("Y");
}

bool IsChargeKind(int typex) {
    return OperationKinds::IsArtKindCharge(typex);
}

} // namespace

// ---------------------------------------------------------------------------------------------
TMetadataRegistry *TMetadataRegistry::GetInstance() {
    // Created on first use and empty until LoadFromDatabase is called; it then lives until the
    // program ends, and each load refills the same object, so a pointer to it stays valid.
    if (!gRegistry)
        gRegistry.reset(new TMetadataRegistry());
    return gRegistry.get();
}

TMetadataRegistry *GetRegistry() {
    return TMetadataRegistry::GetInstance();
}

// The hashes go with the lists, otherwise lookups would still answer with the titles of the former
// dossier.
void TMetadataRegistry::Clear() {
    FDocs.clear();
    FArts.clear();
    FClis.clear();
    FLiens.clear();
    FDocTitleByTypex.clear();
    FDocFamilyByOper.clear();
    FArtTitleByTypex.clear();
    FArtFamilyByOper.clear();
    FCliTitleByTypex.clear();
    FCliFamilyByOper.clear();
}

void TMetadataRegistry::LoadFromDatabase(TKvPgSql *APg) {
    // The old content goes before the first query. If a query raises, the hashes stay empty, so
    // every family check fails until a load succeeds.
    Clear();
    std::unique_ptr<TKvPgSql> own;
    if (!APg) {
        // Without a statement from the caller, one is created here and own frees it on return,
        // also when a query raises.
        own = TKvPgSql::CreateRead(QString(), true);
        APg = own.get();
    }
    TKvPgSql &stmt = *APg;
    const TKvPgSql &q = stmt; // the readers by column index
    // Runs one query and calls row for each record. The row functions read by position, so the
    // column order of each select must follow the indexes used in its append, and the append must
    // follow the field order of the record.
    auto run = [&stmt](const char *sql, const auto &row) {
        stmt.SQL().SetText(QString::fromLatin1(sql));
        stmt.Execute();
        while (!stmt.Eof()) {
            row();
            stmt.Next();
        }
    };
    run("select typeoper, typex, typeopercli, typeoperart, codecli, categorie, famille from typeoperdoc",
        [&] {
            FDocs.append({q.AsInt32(0), q.AsInt32(1), q.AsInt32(2), q.AsInt32(3), q.AsUuid(4), q.AsString(5),
                          q.AsString(6)});
        });
    // The three flags go through ReadFlag because these columns may be boolean or text.
    run("select typeoper, typex, categorie, famille, hastarif, stockable, hasfournis from typeoperart", [&] {
        FArts.append({q.AsInt32(0), q.AsInt32(1), q.AsString(2), q.AsString(3), ReadFlag(stmt, 4),
                      ReadFlag(stmt, 5), ReadFlag(stmt, 6)});
    });
    run("select typeoper, typex, categorie, famille from typeopercli", [&] {
        FClis.append({q.AsInt32(0), q.AsInt32(1), q.AsString(2), q.AsString(3)});
    });
    // The links are read in a fixed order, by kind and then by id, and have no title hash.
    run("select typex, categorie, description, typeopercol, typeopercop, id from typeliendoc order by typex, "
        "id",
        [&] {
            const int id = q.AsInt32(5);
            FLiens.append({q.AsInt32(0), q.AsString(1), q.AsString(2), q.AsInt32(3), q.AsInt32(4), id, id});
        });
    // Must come last, as the hashes are made from the complete lists.
    BuildTitleIndexes();
}

void TMetadataRegistry::BuildTitleIndexes() {
    auto build = [](const auto &list, QHash<int, QString> &titles, QHash<int, QString> &families) {
        titles.clear();
        families.clear();
        for (const auto &r : list) {
            // The first row read wins. If kind 5 has the title A in family 100 and B in family
            // 101, in that order, GetDocTitle(5) gives A, whereas a lookup within family 101 gives
            // B.
            if (!titles.contains(r.Typex))
                titles.insert(r.Typex, r.Categorie);
            if (!families.contains(r.TypeOper))
                families.insert(r.TypeOper, r.Famille);
        }
    };
    build(FDocs, FDocTitleByTypex, FDocFamilyByOper);
    build(FArts, FArtTitleByTypex, FArtFamilyByOper);
    build(FClis, FCliTitleByTypex, FCliFamilyByOper);
}

// ---------------------------------------------------------------------------------------------
// Documents
QString TMetadataRegistry::GetDocTitle(int ATypeDoc) const {
    // An unknown code gives an empty string, without an error.
    return FDocTitleByTypex.value(ATypeDoc);
}
QString TMetadataRegistry::GetDocFamilyTitle(int ATypeOperDoc) const {
    return FDocFamilyByOper.value(ATypeOperDoc);
}

QString TMetadataRegistry::GetDocTitleType(int ATypeDoc, int ATypeOperDoc) const {
    // The family is checked even when the title comes from the kind, so a wrong family raises in
    // both cases. The kind itself is not checked against that family.
    CheckDocument(ATypeOperDoc);
    return ATypeDoc != 0 ? GetDocTitle(ATypeDoc) : GetDocFamilyTitle(ATypeOperDoc);
}

bool TMetadataRegistry::IsDocument(int ATypeOperDoc) const {
    // The hash has an entry for each family that has at least one row, so this is false for every
    // code before the first load.
    return FDocFamilyByOper.contains(ATypeOperDoc);
}

void TMetadataRegistry::CheckDocument(int ATypeOperDoc) const {
    if (!IsDocument(ATypeOperDoc))
        throw TypeError("Type Document incorrect ", ATypeOperDoc);
}

bool TMetadataRegistry::IsTypeDocIn(int ATypeDoc, int ATypeOperDoc) const {
    return HasRow(FDocs, ATypeDoc, ATypeOperDoc);
}

bool TMetadataRegistry::IsTypeDocInTypeOperDocParam(int ATypex, int ATypeOper, int &ATypeOperCli,
                                                    int &ATypeOperArt, TGUID &ACodeCli) const {
    for (const TOperDocInfo &r : FDocs) {
        if (r.Typex == ATypex && r.TypeOper == ATypeOper) {
            ATypeOperCli = r.TypeOperCli;
            ATypeOperArt = r.TypeOperArt;
            ACodeCli = r.CodeCli;
            return true;
        }
    }
    // Without a match the outputs are reset, so the caller does not go on with values from an
    // earlier call.
    ATypeOperCli = 0;
    ATypeOperArt = 0;
    ACodeCli = TGUID::Empty();
    return false;
}

bool TMetadataRegistry::IsTypeDocInTypeOperDocParam(int ATypex, int ATypeOper, int &ATypeOperCli,
                                                    int &ATypeOperArt, int &ACodeCli) const {
    // Callers that hold the client code as an integer get 0 in it whether or not the row exists;
    // the two family codes and the result are those of the other form.
    TGUID ignored;
    const bool found = IsTypeDocInTypeOperDocParam(ATypex, ATypeOper, ATypeOperCli, ATypeOperArt, ignored);
    ACodeCli = 0;
    return found;
}

bool TMetadataRegistry::IsDocGereStock(int ATypeDoc) {
    return OperationKinds::IsDocKindStock(ATypeDoc);
}
QString TMetadataRegistry::GetDocMask(int ATypeDoc) const {
    return OperationKinds::DocKindMask(ATypeDoc);
}

int TMetadataRegistry::GetOperTypeDocArt(int ATypeOperDoc) const {
    // The first row speaks for the whole family; 0 means that the family has no row.
    for (const TOperDocInfo &r : FDocs)
        if (r.TypeOper == ATypeOperDoc)
            return r.TypeOperArt;
    return 0;
}

int TMetadataRegistry::GetOperTypeDocCli(int ATypeOperDoc) const {
    for (const TOperDocInfo &r : FDocs)
        if (r.TypeOper == ATypeOperDoc)
            return r.TypeOperCli;
    return 0;
}

int TMetadataRegistry::GetOperTypeDocInvCli(int ATypeOperCli) const {
    // Scanned from the end, so the last row wins. With document families 100 and then 101 both
    // tied to third-party family 301, asking for 301 gives 101.
    for (qsizetype i = FDocs.size() - 1; i >= 0; --i)
        if (FDocs.at(i).TypeOperCli == ATypeOperCli)
            return FDocs.at(i).TypeOper;
    return 0;
}

QString TMetadataRegistry::GetDocTitleTypex(int ATypeDoc, bool &AEndOfList) const {
    // Codes from 100 up are family codes: they match no row here and come back as end of list.
    return TitleByScan(FDocs, AEndOfList,
                       [&](const TOperDocInfo &r) { return ATypeDoc < 100 && r.Typex == ATypeDoc; });
}
// This method and the four after it look in one fixed family each, 100 to 104. A kind that exists
// only in another family is reported as end of list.
QString TMetadataRegistry::GetDocTitleFacture(int t, bool &e) const {
    return TitleInFamily(FDocs, t, 100, e);
}
QString TMetadataRegistry::GetDocTitleFactVente(int t, bool &e) const {
    return TitleInFamily(FDocs, t, 101, e);
}
QString TMetadataRegistry::GetDocTitleFactAchat(int t, bool &e) const {
    return TitleInFamily(FDocs, t, 102, e);
}
QString TMetadataRegistry::GetDocTitleFactCess(int t, bool &e) const {
    return TitleInFamily(FDocs, t, 103, e);
}
QString TMetadataRegistry::GetDocTitleFactStock(int t, bool &e) const {
    return TitleInFamily(FDocs, t, 104, e);
}

void TMetadataRegistry::FillDocItems(TCodeItems &AItems, int ATypeOperDoc) const {
    // The family is not checked: an unknown one gives a single item with an empty title and code
    // 0.
    FillItems(FDocs, AItems, GetDocFamilyTitle(ATypeOperDoc), ATypeOperDoc);
}

// Unlike FillDocItems, the list has no leading item for the whole family, so it is empty when
// family 104 has no row.
void TMetadataRegistry::FillStockDocItems(TCodeItems &AItems) const {
    TCodeItems items;
    for (const TOperDocInfo &r : FDocs)
        if (r.TypeOper == 104)
            items.append({r.Categorie, r.Typex});
    AItems = items;
}

// ---------------------------------------------------------------------------------------------
// Articles
QString TMetadataRegistry::GetArtTitle(int ATypeArt) const {
    return FArtTitleByTypex.value(ATypeArt);
}
QString TMetadataRegistry::GetArtFamilyTitle(int ATypeOperArt) const {
    return FArtFamilyByOper.value(ATypeOperArt);
}

QString TMetadataRegistry::GetArtTitleType(int ATypeArt, int ATypeOperArt) const {
    CheckArticle(ATypeOperArt);
    return ATypeArt != 0 ? GetArtTitle(ATypeArt) : GetArtFamilyTitle(ATypeOperArt);
}

bool TMetadataRegistry::IsArticle(int ATypeOperArt) const {
    return FArtFamilyByOper.contains(ATypeOperArt);
}

void TMetadataRegistry::CheckArticle(int ATypeOperArt) const {
    if (!IsArticle(ATypeOperArt))
        throw TypeError("Type article incorrect ", ATypeOperArt);
}

bool TMetadataRegistry::IsTypeArtIn(int ATypeArt, int ATypeOperArt) const {
    return HasRow(FArts, ATypeArt, ATypeOperArt);
}

bool TMetadataRegistry::IsTypeArtHasTarif(int t) const {
    // The member pointer says which column ArtFlag tests, so the three flag questions share the
    // same rule for kinds and families.
    return ArtFlag(FArts, t, &TOperArtInfo::HasTarif);
}
bool TMetadataRegistry::IsTypeArtStockable(int t) const {
    return ArtFlag(FArts, t, &TOperArtInfo::Stockable);
}
bool TMetadataRegistry::IsTypeArtHasFournisseur(int t) const {
    return ArtFlag(FArts, t, &TOperArtInfo::HasFournis);
}

bool TMetadataRegistry::IsTypeArtCharge(int ATypeArt) const {
    // Being a charge is a property of the kind set in OperationKinds, not a column. A kind is
    // therefore answered without any loaded row, while a family needs at least one loaded row of
    // such a kind.
    if (ATypeArt < 200)
        return IsChargeKind(ATypeArt);
    for (const TOperArtInfo &r : FArts)
        if (r.TypeOper == ATypeArt && IsChargeKind(r.Typex))
            return true;
    return false;
}

QString TMetadataRegistry::GetArtTitleTypex(int ATypeArt, bool &AEndOfList) const {
    // As for documents, a code from 100 up matches no row and gives end of list.
    return TitleByScan(FArts, AEndOfList,
                       [&](const TOperArtInfo &r) { return ATypeArt < 100 && r.Typex == ATypeArt; });
}
// The eight methods from here on cover families 200 to 207, one each.
QString TMetadataRegistry::GetArtTitleFacturation(int t, bool &e) const {
    return TitleInFamily(FArts, t, 200, e);
}
QString TMetadataRegistry::GetArtTitleVente(int t, bool &e) const {
    return TitleInFamily(FArts, t, 201, e);
}
QString TMetadataRegistry::GetArtTitleAchat(int t, bool &e) const {
    return TitleInFamily(FArts, t, 202, e);
}
QString TMetadataRegistry::GetArtTitleImportation(int t, bool &e) const {
    return TitleInFamily(FArts, t, 203, e);
}
QString TMetadataRegistry::GetArtTitleCession(int t, bool &e) const {
    return TitleInFamily(FArts, t, 204, e);
}
QString TMetadataRegistry::GetArtTitleProdProduit(int t, bool &e) const {
    return TitleInFamily(FArts, t, 205, e);
}
QString TMetadataRegistry::GetArtTitleProdMatiere(int t, bool &e) const {
    return TitleInFamily(FArts, t, 206, e);
}
QString TMetadataRegistry::GetArtTitleStock(int t, bool &e) const {
    return TitleInFamily(FArts, t, 207, e);
}

QString TMetadataRegistry::GetArtTitleCharges(int ATypeArt, bool &AEndOfList) const {
    return TitleByScan(FArts, AEndOfList,
                       [&](const TOperArtInfo &r) { return r.Typex == ATypeArt && IsChargeKind(ATypeArt); });
}

void TMetadataRegistry::FillArtItems(TCodeItems &AItems, int ATypeOperArt) const {
    // Raises before AItems is touched, so the caller's list is kept when the family is unknown.
    CheckArticle(ATypeOperArt);
    FillItems(FArts, AItems, GetArtFamilyTitle(ATypeOperArt), ATypeOperArt);
}

// ---------------------------------------------------------------------------------------------
// Third parties
QString TMetadataRegistry::GetCliTitle(int ATypeCli) const {
    // Codes from 100 up are refused before the lookup, so a family code passed by mistake gives an
    // empty title.
    if (ATypeCli >= 100)
        return QString();
    return FCliTitleByTypex.value(ATypeCli);
}

QString TMetadataRegistry::GetCliFamilyTitle(int ATypeOperCli) const {
    return FCliFamilyByOper.value(ATypeOperCli);
}

QString TMetadataRegistry::GetCliTitleType(int ATypeCli, int ATypeOperCli) const {
    CheckClient(ATypeOperCli);
    return ATypeCli != 0 ? GetCliTitle(ATypeCli) : GetCliFamilyTitle(ATypeOperCli);
}

bool TMetadataRegistry::IsClient(int ATypeOperCli) const {
    return FCliFamilyByOper.contains(ATypeOperCli);
}

void TMetadataRegistry::CheckClient(int ATypeOperCli) const {
    if (!IsClient(ATypeOperCli))
        throw TypeError("Type client incorrect ", ATypeOperCli);
}

bool TMetadataRegistry::IsTypeCliIn(int ATypeCli, int ATypeOperCli) const {
    return HasRow(FClis, ATypeCli, ATypeOperCli);
}

QString TMetadataRegistry::GetCliTitleTypex(int ATypeCli, bool &AEndOfList) const {
    // No upper limit is applied to the code here; only the absence of a row gives end of list.
    return TitleByScan(FClis, AEndOfList, [&](const TOperCliInfo &r) { return r.Typex == ATypeCli; });
}
// This method and the three after it cover families 300 to 303.
QString TMetadataRegistry::GetCliTitleFacture(int t, bool &e) const {
    return TitleInFamily(FClis, t, 300, e);
}
QString TMetadataRegistry::GetCliTitleVente(int t, bool &e) const {
    return TitleInFamily(FClis, t, 301, e);
}
QString TMetadataRegistry::GetCliTitleAchat(int t, bool &e) const {
    return TitleInFamily(FClis, t, 302, e);
}
QString TMetadataRegistry::GetCliTitleCompteCli(int t, bool &e) const {
    return TitleInFamily(FClis, t, 303, e);
}

void TMetadataRegistry::FillCliItems(TCodeItems &AItems, int ATypeOperCli) const {
    CheckClient(ATypeOperCli);
    FillItems(FClis, AItems, GetCliFamilyTitle(ATypeOperCli), ATypeOperCli);
}

// ---------------------------------------------------------------------------------------------
QString TMetadataRegistry::GetArtCodeMask(int ATypeArt) {
    return OperationKinds::ArtKindCodeMask(ATypeArt);
}
QString TMetadataRegistry::GetCliCodeMask(int ATypeCli) {
    return OperationKinds::CliKindCodeMask(ATypeCli);
}
QString TMetadataRegistry::GetTresorerieTitle(int AType) {
    return OperationKinds::TresorerieTitle(AType);
}

QString TMetadataRegistry::GetTableTitle(int ATypeTable, bool &AEndOfList) {
    return OperationKinds::JournalTableTitle(ATypeTable, AEndOfList);
}

QString TMetadataRegistry::GetOperTableTitle(int ATypeOper, bool &AEndOfList) {
    return OperationKinds::JournalOperTitle(ATypeOper, AEndOfList);
}

// Lower-cases the caption, then raises its first letter, and with All the letter after a blank as
// well. "BON DE LIVRAISON" becomes "Bon de livraison", or "Bon De Livraison" with All.
QString TMetadataRegistry::TitleCase(const QString &ACaption, bool All) {
    if (ACaption.isEmpty())
        return QString();
    QString s = QLocale().toLower(ACaption);
    auto raise = [&s](int i) {
        // Only the letters a to z are raised; an accented initial stays in lower case.
        if (s[i] >= QLatin1Char('a') && s[i] <= QLatin1Char('z'))
            s[i] = s[i].toUpper();
    };
    raise(0);
    if (All) {
        bool afterBlank = false;
        for (int i = 1; i < s.size(); ++i) {
            if (afterBlank) {
                raise(i);
                afterBlank = false;
            } else if (s[i] == QLatin1Char(' ')) {
                afterBlank = true;
            }
        }
    }
    return s;
}
