/*
 * Holds one user group's rights as exceptions to full access: a list of restricted entries for
 * each kind of category, plus a sorted list of forbidden actions, so what is not listed is
 * granted. Text, jsonb and BSON input all end in the token-reader LoadData, which clears the
 * object, checks each entry's category in the database and finally turns old main-window button
 * names into forbidden actions. Lookups by tree code need the lists sorted by FCodeCat, and loaded
 * entries have code 0 until LinkCodeCat gives them one. Fmodified tells whether the content
 * differs from the stored document; SaveData writes the restrictions back and resets it. At the
 * end, the group's rights are installed for the session, or a refusal is recorded when they cannot
 * be read.
 */
#include "shell/AccessManager.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/JsonStream.h"
#include "shell/AccessRibbon.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <algorithm>

namespace {

// The position in this table is the TCompoType value, so the order must follow the enumeration.
// The same words are the member names of the stored document: changing one makes documents already
// written unreadable for that rubric.
const char *const RubricKeys[CompoTypeCount] = {
    "main",    "articles", "clients",   "documents",    "docreglement", "doecheance",
    "tresors", "rapports", "listes",    "exports",      "reglements",   "catremises",
    "depots",  "magasins", "catstocks", "catcomptecli", "tarif",        "exercice"};

// Same positions as RubricKeys. Three kinds of rights share the table "catfacture", and the main
// window has no table, which is why CategoryExists answers for it before building a query.
const char *const CategoryTables[CompoTypeCount] = {
    "",           "catarticle", "catclient", "catfacture",   "catfacture", "catfacture",
    "tresorerie", "rapport",    "userliste", "exportdata",   "reglement",  "catpayrem",
    "artdepot",   "magazin",    "catstock",  "catcomptecli", "catprix",    "periodeclotures"};

const char *const ListKeys[TypeStringListCount] = {"list", "etat_edit", "mvt"};

// The extra rights in document order, with their entry fields.
struct ExtraRight {
    // Member name in the document, used both for reading and for writing.
    const char *key;
    // A pointer to member, so that loops can test or set each right without naming it.
    bool TEditAcessOper::*field;
};
// A row added here is taken up by allaccess, FillEditAccessRub, ReadEntries and SaveData without
// further change. AccessCompe copies the flags one by one and needs its own line.
const ExtraRight ExtraRights[] = {
    {"affmarge", &TEditAcessOper::FAffMarge},         {"transfert", &TEditAcessOper::FTransfert},
    {"modifprix", &TEditAcessOper::FModifPrix},       {"modiftarif", &TEditAcessOper::FModiftarif},
    {"depasscredit", &TEditAcessOper::FDepassCredit}, {"modiftotaux", &TEditAcessOper::FModifTotaux},
    {"affprixachat", &TEditAcessOper::FAffPrixAchat}};

// Case is ignored. "actions" is not a rubric, so it gives TCT_AUCUN like an unknown name; LoadData
// therefore tests for it separately.
int RubricIndex(const QString &name) {
    for (int i = 0; i < CompoTypeCount; ++i)
        if (name.compare(QLatin1String(RubricKeys[i]), Qt::CaseInsensitive) == 0)
            return i;
    return TCT_AUCUN;
}

// The one order of FActionsInterdites. Insertions and binary searches must all use it, otherwise a
// forbidden action could be present and not be found.
bool LessNoCase(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Names of older main-window buttons that never had an action: dropped without a trace.
bool IgnoredMainButton(const QString &name) {
    return name.compare(QLatin1String("btnsaveFenetres"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("btnRepertoireFtp"), Qt::CaseInsensitive) == 0;
}

// Skips the value that follows a member name (the reader stands on the name).
void SkipValue(TJsonTokenReader &r) {
    // For a scalar this Read is enough; an object or array still has to be passed over up to its
    // end, or its members would be taken for those of the enclosing object.
    if (!r.Read())
        return;
    if (r.TokenType() == TJsonToken::StartObject || r.TokenType() == TJsonToken::StartArray)
        r.Skip();
}

// Tolerant reading of the access value: 5 and " 5 " both give 5, true gives 1. Text that is not a
// number, null or a structure gives 0, which is no access, so a damaged value does not grant
// anything.
int ReadInt(const TJsonTokenReader &r) {
    switch (r.TokenType()) {
    case TJsonToken::Integer:
    case TJsonToken::Float:
        return int(r.AsInt64());
    case TJsonToken::String:
        return r.Value().trimmed().toInt();
    case TJsonToken::Boolean:
        return r.AsBoolean() ? 1 : 0;
    default:
        return 0;
    }
}

// The action that a button of the older main window links to, empty when none.
QString MainButtonAction(const QString &name) {
    return RegistreActions().IdentifiantLiaison(QStringLiteral("TMainFactForm"), name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TEditAcessOper

void TEditAcessOper::SetArrtib() {
    // Turns the editor's check boxes into the stored number. Read-only wins over the rest and
    // gives 8, not visible gives 0, otherwise the bits add up: adding and deleting without
    // modifying is 1 + 4 = 5.
    if (FLectureSeul) {
        FAttrib = 8;
        return;
    }
    if (!FVisible) {
        FAttrib = 0;
        return;
    }
    FAttrib = (FAjouter ? 1 : 0) + (FModifier ? 2 : 0) + (FSupprimer ? 4 : 0);
    // Visible with nothing ticked would give 0, the value of a hidden category. It is taken as
    // full access instead, and the three boxes are set to agree with the 7.
    if (FAttrib == 0) {
        FAttrib = 7;
        FAjouter = FModifier = FSupprimer = true;
    }
}

// The way back from number to check boxes: 5 sets FVisible, FAjouter and FSupprimer. It raises
// flags and lowers none, so a flag that was already set stays set.
void TEditAcessOper::SetcheckValue() {
    if (FAttrib == 0)
        return;
    FVisible = true;
    // Read-only is a state of its own and not a bit to combine: the three editing flags are left
    // as they are.
    if (FAttrib == 8) {
        FLectureSeul = true;
        return;
    }
    if (FAttrib & 1)
        FAjouter = true;
    if (FAttrib & 2)
        FModifier = true;
    if (FAttrib & 4)
        FSupprimer = true;
}

// True when the entry restricts nothing: 7, each extra right granted and no hidden button.
// SaveData leaves such entries out, since reading the document without them gives the same rights.
bool TEditAcessOper::allaccess() const {
    if (FAttrib != 7)
        return false;
    for (const ExtraRight &e : ExtraRights)
        if (!(this->*e.field))
            return false;
    for (const QStringList &l : FAccListstr)
        if (!l.isEmpty())
            return false;
    return true;
}

void TEditAcessOper::FreeAccListStr() {
    for (QStringList &l : FAccListstr)
        l.clear();
}

// ---------------------------------------------------------------------------------------------
// TAccessManager: construction and simple queries

TAccessManager::TAccessManager(TKvPgDataBase *ADatabase) : FDatabase(ADatabase) {
    // The order of FMainCats matters: a category's code is its position plus one, both in ReadMain
    // and in SetAcess.
    const TBarManRessources main(TCT_MAIN, TSTRL_LIST);
    for (int i = 0; i < main.CatsCount(); ++i)
        FMainCats.append(main.Categorie(i));
}

TAccessManager::TAccessManager(const QByteArray &AStream, TKvPgDataBase *ADatabase)
    : TAccessManager(ADatabase) {
    // The delegated constructor has run by now, so FMainCats and FDatabase, which the reading
    // uses, are already set.
    LoadData(AStream);
}

TAccessManager::TAccessManager(const QString &AJson, TKvPgDataBase *ADatabase) : TAccessManager(ADatabase) {
    if (!AJson.trimmed().isEmpty())
        LoadData(AJson);
}

// Defined here, where KvPgSql.h is included, because destroying the prepared checks needs the
// complete type.
TAccessManager::~TAccessManager() = default;

void TAccessManager::SetDatabase(TKvPgDataBase *ADatabase) {
    if (ADatabase == FDatabase)
        return;
    // The prepared checks belong to the previous connection; they are dropped so that the next
    // reading prepares them on the new one.
    FChecks.clear();
    FDatabase = ADatabase;
}

// A kind beyond the table gives an empty string and no exception; CategoryTable and ListKey follow
// the same rule.
QString TAccessManager::RubricKey(TCompoType AKind) {
    return AKind < CompoTypeCount ? QLatin1String(RubricKeys[AKind]) : QString();
}

QString TAccessManager::CategoryTable(TCompoType AKind) {
    return AKind < CompoTypeCount ? QLatin1String(CategoryTables[AKind]) : QString();
}

QString TAccessManager::ListKey(TTypeStringList AList) {
    return AList < TypeStringListCount ? QLatin1String(ListKeys[AList]) : QString();
}

// Leaves a manager without any restriction and counts as unmodified. The forbidden actions and the
// names left over from conversion go with the entries.
void TAccessManager::Clear() {
    for (auto &rub : FEditAcessRub)
        rub.reset();
    FActionsInterdites.clear();
    FMainNonConvertis.clear();
    Fmodified = false;
}

void TAccessManager::GrantAllAccess() {
    Clear();
    // Set after Clear, which resets it: here the emptying is a change that has to be saved.
    Fmodified = true;
}

bool TAccessManager::ActionInterdite(const QString &AId) const {
    return std::binary_search(FActionsInterdites.cbegin(), FActionsInterdites.cend(), AId, LessNoCase);
}

void TAccessManager::InterdireAction(const QString &AId, bool AInterdite) {
    // The lower bound serves three purposes: it shows whether the action is there, where to insert
    // it so that the list stays sorted, and which element to erase.
    auto it = std::lower_bound(FActionsInterdites.begin(), FActionsInterdites.end(), AId, LessNoCase);
    const bool present = it != FActionsInterdites.end() && it->compare(AId, Qt::CaseInsensitive) == 0;
    // Asking for the state already in force changes nothing, so the document is not marked as
    // modified and an action is not listed twice.
    if (present == AInterdite)
        return;
    if (AInterdite)
        FActionsInterdites.insert(it, AId);
    else
        FActionsInterdites.erase(it);
    Fmodified = true;
}

// ---------------------------------------------------------------------------------------------
// Entries

TEditAcessList &TAccessManager::Rub(TCompoType AKind) {
    // Creates the list at first use. The const GetEditAcessRub creates nothing and answers null
    // for a kind without a list, so its callers test for that.
    auto &rub = FEditAcessRub.at(AKind);
    if (!rub)
        rub = std::make_unique<TEditAcessList>();
    return *rub;
}

const TEditAcessList *TAccessManager::GetEditAcessRub(TCompoType AKind) const {
    return AKind < CompoTypeCount ? FEditAcessRub[AKind].get() : nullptr;
}

// The strict access: a missing list or an index out of range raises an exception. The reference is
// good only until the list is next changed or sorted.
const TEditAcessOper &TAccessManager::Entry(TCompoType AKind, int AIndex) const {
    const TEditAcessList *rub = GetEditAcessRub(AKind);
    if (!rub || AIndex < 0 || size_t(AIndex) >= rub->size())
        throw Exception(QStringLiteral("Index de liste hors limites (%1)").arg(AIndex));
    return (*rub)[size_t(AIndex)];
}

TEditAcessOper &TAccessManager::Entry(TCompoType AKind, int AIndex) {
    // Shares the bounds check of the const version. The cast is allowed because this object is
    // itself not const.
    return const_cast<TEditAcessOper &>(std::as_const(*this).Entry(AKind, AIndex));
}

void TAccessManager::Sort(TCompoType AKind) {
    // Stable, so that entries of equal code (all loaded entries have code 0) keep their order.
    TEditAcessList &rub = Rub(AKind);
    // GetEditAcessIndex searches by halves on FCodeCat, so this sort must follow any change of a
    // code.
    std::stable_sort(rub.begin(), rub.end(), [](const TEditAcessOper &a, const TEditAcessOper &b) {
        return a.FCodeCat < b.FCodeCat;
    });
}

// Codes below 1 are not searched: loaded entries share code 0 until they are linked, so 0
// identifies none of them. When a real code occurs twice, the first entry is answered.
int TAccessManager::GetEditAcessIndex(TCompoType AKind, int ACodeCat) const {
    const TEditAcessList *rub = GetEditAcessRub(AKind);
    if (!rub || ACodeCat < 1)
        return -1;
    auto it = std::lower_bound(rub->begin(), rub->end(), ACodeCat,
                               [](const TEditAcessOper &e, int code) { return e.FCodeCat < code; });
    return it != rub->end() && it->FCodeCat == ACodeCat ? int(it - rub->begin()) : -1;
}

// A walk through the whole list, as the order is by code and not by identifier. An empty
// identifier finds nothing, otherwise entries without one would pass for each other.
int TAccessManager::GetEditAcessIndex(TCompoType AKind, const TGUID &ACatId) const {
    const TEditAcessList *rub = GetEditAcessRub(AKind);
    if (!rub || ACatId.IsEmpty())
        return -1;
    for (size_t i = 0; i < rub->size(); ++i) {
        const TEditAcessOper &e = (*rub)[i];
        TGUID parsed;
        // Either form of the identifier is enough: the GUID, or the text when it can be parsed to
        // the same GUID.
        if (e.FCatId == ACatId || (TryTextToGuid(e.FCatuid, parsed) && parsed == ACatId))
            return int(i);
    }
    return -1;
}

// Answers a copy, so changing it leaves the stored entry alone. An unknown code gives a
// default-built entry and no exception.
TEditAcessOper TAccessManager::GetEditAccessOper(TCompoType AKind, int ACodeCat) const {
    const int i = GetEditAcessIndex(AKind, ACodeCat);
    return i < 0 ? TEditAcessOper{} : Entry(AKind, i);
}

TEditAcessOper TAccessManager::GetEditAccessOper(TCompoType AKind, const TGUID &ACatId) const {
    const int i = GetEditAcessIndex(AKind, ACatId);
    return i < 0 ? TEditAcessOper{} : Entry(AKind, i);
}

// A negative index means "no entry" and gives full access, 7, so the -1 of GetEditAcessIndex can
// be passed straight in. An index past the end of an existing list still raises the exception of
// Entry.
int TAccessManager::getAttrib(TCompoType AKind, int AIndex) const {
    return AIndex < 0 || !GetEditAcessRub(AKind) ? 7 : Entry(AKind, AIndex).FAttrib;
}

// Follows the rule of getAttrib, but "no entry" is -1 here, an empty string in getUidCat and an
// empty list in getAccList.
int TAccessManager::getCodecat(TCompoType AKind, int AIndex) const {
    return AIndex < 0 || !GetEditAcessRub(AKind) ? -1 : Entry(AKind, AIndex).FCodeCat;
}

QString TAccessManager::getUidCat(TCompoType AKind, int AIndex) const {
    return AIndex < 0 || !GetEditAcessRub(AKind) ? QString() : Entry(AKind, AIndex).FCatuid;
}

QStringList TAccessManager::getAccList(TCompoType AKind, int AIndex, TTypeStringList AList) const {
    if (AIndex < 0 || !GetEditAcessRub(AKind) || AList >= TypeStringListCount)
        return {};
    return Entry(AKind, AIndex).FAccListstr[AList];
}

// For a code 12 that has no entry, the search gives -1 and getAttrib turns it into 7. The two
// methods below chain in the same way.
int TAccessManager::getAttribcat(TCompoType AKind, int ACodeCat) const {
    return getAttrib(AKind, GetEditAcessIndex(AKind, ACodeCat));
}

QString TAccessManager::getUidCatCat(TCompoType AKind, int ACodeCat) const {
    return getUidCat(AKind, GetEditAcessIndex(AKind, ACodeCat));
}

QStringList TAccessManager::getAccListCat(TCompoType AKind, int ACodeCat, TTypeStringList AList) const {
    return getAccList(AKind, GetEditAcessIndex(AKind, ACodeCat), AList);
}

void TAccessManager::setAttrib(TCompoType AKind, int AIndex, int AValue) {
    Entry(AKind, AIndex).FAttrib = AValue;
    Fmodified = true;
}

void TAccessManager::setCodecat(TCompoType AKind, int AIndex, int AValue) {
    // Tree codes are the editor's own keys and are not written: no change of the document.
    Entry(AKind, AIndex).FCodeCat = AValue;
    // The entry may move: with codes 2, 5, 9, giving index 0 the code 7 leaves 5, 7, 9 and the
    // entry is now at index 1. The caller's index must be looked up again.
    Sort(AKind);
}

// Keeps the text and the GUID in step, since lookups compare both. Text that is not a GUID leaves
// FCatId empty.
void TAccessManager::setUidcat(TCompoType AKind, int AIndex, const QString &AValue) {
    TEditAcessOper &e = Entry(AKind, AIndex);
    e.FCatuid = AValue;
    e.FCatId = TextToGuidDef(AValue, TGUID{});
    Fmodified = true;
}

QStringList &TAccessManager::AccList(TCompoType AKind, int AIndex, TTypeStringList AList) {
    if (AList >= TypeStringListCount)
        throw Exception(QStringLiteral("Index de liste hors limites (%1)").arg(int(AList)));
    // The caller receives a list it can change, and that change cannot be seen from here, so the
    // document is marked as modified beforehand.
    Fmodified = true;
    return Entry(AKind, AIndex).FAccListstr[AList];
}

// A new entry starts with full rights. ReadEntries depends on this: a member absent from the
// document keeps its granted value, and the document needs to name only what is refused.
TEditAcessOper TAccessManager::FillEditAccessRub(int ACodeCat) {
    TEditAcessOper e;
    e.FCodeCat = ACodeCat;
    e.FAttrib = 7;
    for (const ExtraRight &x : ExtraRights)
        e.*x.field = true;
    return e;
}

// AIndex is an output: the position after sorting, which need not be the end of the list.
TEditAcessOper TAccessManager::AddEditOpers(TCompoType AKind, int ACodeCat, int &AIndex) {
    AIndex = AddEditAccessRub(AKind, FillEditAccessRub(ACodeCat));
    return Entry(AKind, AIndex);
}

TEditAcessOper TAccessManager::AddEditOpers(TCompoType AKind, int ACodeCat, const QString &ACatuid,
                                            const QString &ACatName, int &AIndex) {
    AddEditOpers(AKind, ACodeCat, AIndex);
    // The identifier and the name play no part in the sort order, so AIndex stays right while they
    // are filled in. The result is a copy; further changes go through the index.
    TEditAcessOper &e = Entry(AKind, AIndex);
    e.FCatuid = ACatuid;
    e.FCatName = ACatName;
    e.FCatId = TextToGuidDef(ACatuid, TGUID{});
    Fmodified = true;
    return e;
}

void TAccessManager::SetEditAccessOper(TCompoType AKind, int AIndex, const TEditAcessOper &AEntry) {
    TEditAcessOper &e = Entry(AKind, AIndex);
    // Compared before the assignment, which overwrites the old code. After the sort, e may refer
    // to another entry and must not be used.
    const bool resort = e.FCodeCat != AEntry.FCodeCat;
    e = AEntry;
    if (resort)
        Sort(AKind);
    Fmodified = true;
}

int TAccessManager::AddEditAccessRub(TCompoType AKind, const TEditAcessOper &AEntry) {
    TEditAcessOper e = AEntry;
    // Done on a copy, so the caller's entry keeps its flags while the stored one gets those
    // matching its FAttrib.
    e.SetcheckValue();
    TEditAcessList &rub = Rub(AKind);
    rub.push_back(e);
    Sort(AKind);
    // The stable sort leaves the new entry last among the entries of its code.
    auto it = std::upper_bound(rub.begin(), rub.end(), e.FCodeCat,
                               [](int code, const TEditAcessOper &x) { return code < x.FCodeCat; });
    Fmodified = true;
    // Adding code 0 to the codes 0, 0, 3 gives 0, 0, 0, 3; the upper bound of 0 is position 3, so
    // the new entry is at 2.
    return int(it - rub.begin()) - 1;
}

// Unlike Entry, a bad index is ignored, so GrantAcess can pass the -1 of a search that found
// nothing.
void TAccessManager::DeleteEditAcess(TCompoType AKind, int AIndex) {
    TEditAcessList *rub = AKind < CompoTypeCount ? FEditAcessRub[AKind].get() : nullptr;
    if (!rub || AIndex < 0 || size_t(AIndex) >= rub->size())
        return;
    rub->erase(rub->begin() + AIndex);
    Fmodified = true;
}

// Gives a loaded entry its code in the category tree, after which searches by code find it.
// Fmodified is left alone because codes are not written to the document.
void TAccessManager::LinkCodeCat(TCompoType AKind, const QString &ACatUid, int ACodeCat) {
    TGUID id;
    if (ACodeCat < 1 || !TryTextToGuid(ACatUid, id))
        return;
    const int i = GetEditAcessIndex(AKind, id);
    // Without a matching entry there is nothing to link, and an entry already carrying this code
    // needs no new sort.
    if (i < 0 || Entry(AKind, i).FCodeCat == ACodeCat)
        return;
    Entry(AKind, i).FCodeCat = ACodeCat;
    Sort(AKind);
}

// Looks at the access value and the hidden buttons. The extra rights are not considered here,
// while allaccess does include them.
bool TAccessManager::isAcessEmptyCat(TCompoType AKind, int ACodeCat) const {
    const int i = GetEditAcessIndex(AKind, ACodeCat);
    if (i < 0)
        return true;
    const TEditAcessOper &e = Entry(AKind, i);
    return e.FAttrib == 7 && std::all_of(e.FAccListstr.begin(), e.FAccListstr.end(),
                                         [](const QStringList &l) { return l.isEmpty(); });
}

// Answers the position of the node's entry, first adding one with full rights when its code is not
// found. The position holds until the list changes again.
int TAccessManager::TakeOrAdd(TCompoType AKind, const TNodeInfo &ANode) {
    int i = GetEditAcessIndex(AKind, ANode.FCodeCat);
    if (i < 0)
        AddEditOpers(AKind, ANode.FCodeCat, ANode.Fuid, ANode.FCategName, i);
    return i;
}

void TAccessManager::SetAcess(const TNodeInfo *ANode, TAllSetAccess ASetAcc) {
    if (!ANode || ANode->FCodeCat < 0)
        return;
    const TCompoType kind = ANode->FCompoType;
    const int code = ANode->FCodeCat;
    if (kind == TCT_MAIN) {
        // For the main window only a full denial has an effect: its entries work through hidden
        // button names, not through an access value.
        if (ASetAcc != ASA_DENYALL)
            return;
        int i = GetEditAcessIndex(kind, code);
        if (i < 0)
            AddEditOpers(kind, code, i);
        const TBarManRessources main(TCT_MAIN, TSTRL_LIST);
        // Codes start at 1 and resource categories at 0: code 3 hides the buttons of Items(2). A
        // code outside the range adds no names.
        if (code >= 1 && code <= main.CatsCount()) {
            QStringList &hidden = Entry(kind, i).FAccListstr[TSTRL_LIST];
            for (const QString &name : main.Items(code - 1))
                if (!hidden.contains(name))
                    hidden.append(name);
        }
        Fmodified = true;
        return;
    }
    switch (ASetAcc) {
    case ASA_DENYALL: {
        // Code 0 carries no access value of its own, so FAttrib is set only for a real category.
        // The buttons are hidden in the loop below.
        if (code > 0)
            Entry(kind, TakeOrAdd(kind, *ANode)).FAttrib = 0;
        for (int l = 0; l < TypeStringListCount; ++l) {
            const int i = TakeOrAdd(kind, *ANode);
            const TBarManRessources res(kind, TTypeStringList(l));
            QStringList &hidden = Entry(kind, i).FAccListstr[l];
            // The hidden names are gathered from all resource categories of the kind. Names
            // already present are passed over, so denying twice does not double them.
            for (int c = 0; c < res.CatsCount(); ++c)
                for (const QString &name : res.Items(c))
                    if (!hidden.contains(name))
                        hidden.append(name);
        }
        break;
    }
    case ASA_READONLYALL:
        if (code > 0)
            Entry(kind, TakeOrAdd(kind, *ANode)).FAttrib = 8;
        break;
    case ASA_DENYDELALL:
        // 11 is 1 + 2 + 8, so only the delete bit, 4, is cleared: 7 becomes 3, 5 becomes 1, and
        // read-only 8 stays 8.
        if (code > 0)
            Entry(kind, TakeOrAdd(kind, *ANode)).FAttrib &= 11;
        break;
    }
    Fmodified = true;
}

void TAccessManager::GrantAcess(const TNodeInfo *ANode) {
    if (!ANode)
        return;
    // Removing the entry removes its access value, extra rights and hidden buttons in one step.
    DeleteEditAcess(ANode->FCompoType, GetEditAcessIndex(ANode->FCompoType, ANode->FCodeCat));
    Fmodified = true;
}

// ---------------------------------------------------------------------------------------------
// Reading

void TAccessManager::LoadData(const QString &AJson) {
    // A blank document is valid and means that the group has no restriction.
    if (AJson.trimmed().isEmpty()) {
        Clear();
        return;
    }
    TJsonStringReader reader(AJson);
    LoadData(reader);
}

void TAccessManager::LoadData(const QByteArray &AStream) {
    if (AStream.isEmpty()) {
        Clear();
        return;
    }
    // The first byte chooses the format: an opening bracket or white space is JSON text, 1 is the
    // version byte of binary jsonb, and the rest goes to the BSON reader. A lone byte 1 has no
    // text behind it and is not taken for jsonb.
    const char first = AStream.at(0);
    if (first == '{' || first == '[' || first == ' ' || first == '\r' || first == '\n' || first == '\t') {
        LoadData(QString::fromUtf8(AStream));
    } else if (first == 1 && AStream.size() > 1) {
        LoadData(QString::fromUtf8(AStream.constData() + 1, AStream.size() - 1)); // jsonb: version byte
    } else {
        TBsonReader reader(AStream);
        LoadData(reader);
    }
}

void TAccessManager::LoadData(TJsonTokenReader &AReader) {
    // The category checks are prepared for one reading only.
    struct ReleaseChecks {
        std::map<int, std::unique_ptr<TKvPgSql>> &checks;
        // In a destructor, so that the checks are also released when the reading raises an
        // exception.
        ~ReleaseChecks() { checks.clear(); }
    } release{FChecks};
    Clear();
    int rubric = TCT_AUCUN;
    QString lastName;
    while (AReader.Read()) {
        switch (AReader.TokenType()) {
        case TJsonToken::PropertyName:
            // The name is kept because the structure it belongs to arrives with a later token. At
            // the outer object it is still empty, so that one matches no branch below.
            lastName = AReader.Value();
            rubric = RubricIndex(lastName);
            break;
        case TJsonToken::StartObject:
            if (lastName == QLatin1String("actions"))
                ReadActions(AReader);
            else if (rubric == TCT_MAIN)
                ReadMain(AReader);
            break;
        case TJsonToken::StartArray:
            // An array under an unknown name refuses the whole document: dropping it in silence
            // could drop restrictions, which would widen the rights.
            if (rubric == TCT_AUCUN)
                throw Exception(QStringLiteral("Token ") + lastName + QStringLiteral(" inconnu"));
            ReadEntries(AReader, TCompoType(rubric));
            break;
        default:
            break;
        }
    }
    // The order counts. Adding entries has set the flag, so it is reset here; ConvertMain comes
    // after and sets it again when it changed something, so that the converted form gets saved.
    Fmodified = false; // what was read is the stored document
    ConvertMain();
}

void TAccessManager::ReadActions(TJsonTokenReader &AReader) {
    while (AReader.Read() && AReader.TokenType() != TJsonToken::EndObject) {
        if (AReader.TokenType() != TJsonToken::PropertyName)
            continue;
        const QString id = AReader.Value();
        if (!AReader.Read())
            break;
        const TJsonToken t = AReader.TokenType();
        // Only the boolean true allows an action. False, null, the text "true" or a structure all
        // forbid it.
        const bool allowed = t == TJsonToken::Boolean && AReader.AsBoolean();
        // Passed over whole, otherwise the end of the inner object would end this loop too early.
        if (t == TJsonToken::StartObject || t == TJsonToken::StartArray)
            AReader.Skip();
        if (!allowed) {
            // Inserted in sorted position and once only. If a document repeats an action with
            // false and then true, it stays forbidden.
            auto it = std::lower_bound(FActionsInterdites.begin(), FActionsInterdites.end(), id, LessNoCase);
            if (it == FActionsInterdites.end() || it->compare(id, Qt::CaseInsensitive) != 0)
                FActionsInterdites.insert(it, id);
        }
    }
}

void TAccessManager::ReadMain(TJsonTokenReader &AReader) {
    while (AReader.Read() && AReader.TokenType() != TJsonToken::EndObject) {
        if (AReader.TokenType() != TJsonToken::PropertyName)
            continue;
        const QString cat = AReader.Value();
        if (!AReader.Read())
            break;
        if (AReader.TokenType() == TJsonToken::StartObject) {
            AReader.Skip();
            continue;
        }
        if (AReader.TokenType() != TJsonToken::StartArray)
            continue;
        // indexOf gives -1 for an unknown category, hence code 0; the first known one has code 1.
        // The button names are kept in both cases, as ConvertMain does not look at the code.
        TEditAcessOper e = FillEditAccessRub(int(FMainCats.indexOf(cat)) + 1);
        while (AReader.Read() && AReader.TokenType() != TJsonToken::EndArray) {
            if (AReader.TokenType() == TJsonToken::String)
                e.FAccListstr[TSTRL_LIST].append(AReader.Value());
            else
                AReader.Skip();
        }
        AddEditAccessRub(TCT_MAIN, e);
    }
}

void TAccessManager::ReadEntries(TJsonTokenReader &AReader, TCompoType AKind) {
    while (AReader.Read() && AReader.TokenType() != TJsonToken::EndArray) {
        if (AReader.TokenType() != TJsonToken::StartObject) {
            AReader.Skip(); // a nested array in place of an entry; scalars are passed over
            continue;
        }
        TEditAcessOper e = FillEditAccessRub(0);
        while (AReader.Read() && AReader.TokenType() != TJsonToken::EndObject) {
            if (AReader.TokenType() != TJsonToken::PropertyName)
                continue;
            const QString name = AReader.Value();
            bool known = true;
            if (name == QLatin1String("uid")) {
                AReader.Read();
                e.FCatuid = AReader.Value();
                e.FCatId = TextToGuidDef(e.FCatuid, TGUID{});
            } else if (name == QLatin1String("categorie")) {
                AReader.Read();
                e.FCatName = AReader.Value();
            } else if (name == QLatin1String("access")) {
                AReader.Read();
                e.FAttrib = ReadInt(AReader);
            } else {
                known = false;
                for (const ExtraRight &x : ExtraRights) {
                    if (name == QLatin1String(x.key)) {
                        AReader.Read();
                        // Same strictness as for actions: any value other than the boolean true
                        // withdraws the right.
                        e.*x.field = AReader.TokenType() == TJsonToken::Boolean && AReader.AsBoolean();
                        known = true;
                        break;
                    }
                }
                for (int l = 0; !known && l < TypeStringListCount; ++l) {
                    if (name != QLatin1String(ListKeys[l]))
                        continue;
                    known = true;
                    AReader.Read();
                    // A list member that is not an array counts as known but adds no names. The
                    // break leaves only the search through the list keys.
                    if (AReader.TokenType() != TJsonToken::StartArray) {
                        if (AReader.TokenType() == TJsonToken::StartObject)
                            AReader.Skip();
                        break;
                    }
                    while (AReader.Read() && AReader.TokenType() != TJsonToken::EndArray) {
                        if (AReader.TokenType() == TJsonToken::String)
                            e.FAccListstr[l].append(AReader.Value());
                        else
                            AReader.Skip();
                    }
                }
            }
            if (!known) {
                // Members added by other writers are tolerated and passed over with their content.
                SkipValue(AReader);
                continue;
            }
            // A structured value under a scalar member is passed over whole.
            if (AReader.TokenType() == TJsonToken::StartObject ||
                (AReader.TokenType() == TJsonToken::StartArray && name != QLatin1String("list") &&
                 name != QLatin1String("etat_edit") && name != QLatin1String("mvt")))
                AReader.Skip();
        }
        // Tested after the whole object is read, since "uid" may stand anywhere in it. The empty
        // identifier is tested first and costs no query.
        if (e.FCatId.IsEmpty() || !CategoryExists(AKind, e.FCatId))
            continue; // the category is gone, or the uid is not a GUID
        // When a category occurs twice in a rubric, the later entry replaces the earlier one. A
        // match also proves that the list exists, so it can be used directly.
        const int same = GetEditAcessIndex(AKind, e.FCatId);
        if (same >= 0)
            FEditAcessRub[AKind]->erase(FEditAcessRub[AKind]->begin() + same);
        AddEditAccessRub(AKind, e);
    }
}

// One query is prepared for each kind at its first entry and run again for the following ones. On
// success ACatId takes the value read from the database.
bool TAccessManager::CategoryExists(TCompoType AKind, TGUID &ACatId) {
    if (AKind == TCT_MAIN)
        return true;
    auto &check = FChecks[AKind];
    if (!check) {
        TKvPgDataBase *db = FDatabase ? FDatabase : GetFactDatabase();
        // Without a connection the reading is refused. Treating the categories as missing would
        // drop their entries and so grant what they restrict.
        if (!db)
            throw Exception(
                QStringLiteral("Aucune connexion au dossier : les droits ne peuvent pas être lus"));
        // The table name comes from the fixed table of kinds, never from the document.
        check = TKvPgSql::CreateRead(db, QStringLiteral("select id from ") + CategoryTable(AKind) +
                                             QStringLiteral(" where id = :id"));
    }
    check->ParamByName(QStringLiteral("id"))->SetAsGuid(ACatId);
    check->Execute();
    const bool found = !check->Eof();
    if (found)
        ACatId = check->AsUuid(QStringLiteral("id"));
    // Closed after each check, so that the same prepared query can be run for the next entry.
    check->Close();
    return found;
}

// Each hidden button of the old main window becomes a forbidden action. Names without an action
// are collected once each in FMainNonConvertis, except those known to have had none.
void TAccessManager::ConvertMain() {
    TEditAcessList *main = FEditAcessRub[TCT_MAIN].get();
    if (!main || main->empty())
        return;
    FMainNonConvertis.clear();
    for (const TEditAcessOper &e : *main) {
        for (const QString &name : e.FAccListstr[TSTRL_LIST]) {
            const QString action = MainButtonAction(name);
            if (!action.isEmpty()) {
                auto it = std::lower_bound(FActionsInterdites.begin(), FActionsInterdites.end(), action,
                                           LessNoCase);
                if (it == FActionsInterdites.end() || it->compare(action, Qt::CaseInsensitive) != 0)
                    FActionsInterdites.insert(it, action);
            } else if (!IgnoredMainButton(name) && !FMainNonConvertis.contains(name)) {
                FMainNonConvertis.append(name);
            }
        }
    }
    // Only after the loop, which still walks through this list. SaveData does not write the main
    // rubric, so from here on the forbidden actions alone carry these restrictions.
    FEditAcessRub[TCT_MAIN].reset();
    Fmodified = true;
}

// ---------------------------------------------------------------------------------------------
// Writing

QString TAccessManager::SaveData() {
    Fmodified = false;
    TJsonStringWriter w;
    w.WriteStartObject();
    // Starts after the main window, whose rights are written under "actions". A rubric without
    // entries is still written, as an empty array.
    for (int k = TCT_ARTICLE; k <= TCT_EXERCICE; ++k) {
        w.WritePropertyName(QLatin1String(RubricKeys[k]));
        w.WriteStartArray();
        if (const TEditAcessList *rub = FEditAcessRub[k].get()) {
            for (const TEditAcessOper &e : *rub) {
                if (e.allaccess())
                    continue;
                w.WriteStartObject();
                w.WritePropertyName(QStringLiteral("uid"));
                w.WriteValue(e.FCatuid);
                w.WritePropertyName(QStringLiteral("categorie"));
                w.WriteValue(e.FCatName);
                w.WritePropertyName(QStringLiteral("access"));
                w.WriteValue(int(e.FAttrib));
                // With access 0 the extra rights are left out and read back with their starting
                // value, true. Otherwise only refusals are written: 7 without transfer gives
                // "access":7 and "transfert":false.
                if (e.FAttrib != 0) {
                    for (const ExtraRight &x : ExtraRights) {
                        if (!(e.*x.field)) {
                            w.WritePropertyName(QLatin1String(x.key));
                            w.WriteValue(false);
                        }
                    }
                }
                for (int l = 0; l < TypeStringListCount; ++l) {
                    if (e.FAccListstr[l].isEmpty())
                        continue;
                    w.WritePropertyName(QLatin1String(ListKeys[l]));
                    w.WriteStartArray();
                    for (const QString &name : e.FAccListstr[l])
                        w.WriteValue(name);
                    w.WriteEndArray();
                }
                w.WriteEndObject();
            }
        }
        w.WriteEndArray();
    }
    // Written as names with the value false, the form that ReadActions takes for a refusal. The
    // member is absent when nothing is forbidden.
    if (!FActionsInterdites.isEmpty()) {
        w.WritePropertyName(QStringLiteral("actions"));
        w.WriteStartObject();
        for (const QString &id : FActionsInterdites) {
            w.WritePropertyName(id);
            w.WriteValue(false);
        }
        w.WriteEndObject();
    }
    w.WriteEndObject();
    return w.ToString();
}

void TAccessManager::SaveData(QByteArray &AStream) {
    AStream = SaveData().toUtf8();
}

void TAccessManager::SaveToJSFile(const QString &AfileName) {
    const QByteArray bytes = SaveData().toUtf8();
    QFile file(AfileName);
    // The byte count is compared as well, so a partial write is reported like a file that cannot
    // be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Impossible d'écrire le fichier ") + AfileName +
                        QStringLiteral(" : ") + file.errorString());
}

// ---------------------------------------------------------------------------------------------
// The session's rights

TAccessCompe TAccessManager::AccessCompe(TCompoType AKind, const TGUID &ACatId) const {
    const int i = GetEditAcessIndex(AKind, ACatId);
    // A category without an entry is not restricted.
    if (i < 0)
        return FullAccessCompe();
    const TEditAcessOper &e = Entry(AKind, i);
    TAccessCompe a;
    a.Attrib = uint8_t(e.FAttrib);
    a.AffMarge = e.FAffMarge;
    a.Transfert = e.FTransfert;
    a.ModifPrix = e.FModifPrix;
    a.Modiftarif = e.FModiftarif;
    a.DepassCredit = e.FDepassCredit;
    a.ModifTotaux = e.FModifTotaux;
    a.AffPrixAchat = e.FAffPrixAchat;
    return a;
}

QStringList TAccessManager::BoutonsMasques(TCompoType AKind, const TGUID &ACatId,
                                           TTypeStringList AList) const {
    // No entry gives index -1 and so an empty list: no button is hidden.
    return getAccList(AKind, GetEditAcessIndex(AKind, ACatId), AList);
}

std::shared_ptr<const TAccessManager> SessionAccessManager() {
    // Null when no group is installed or when the installed object is of another class. The shared
    // pointer keeps the rights alive for the caller even if another group is installed meanwhile.
    return std::dynamic_pointer_cast<const TAccessManager>(SessionRights::Group());
}

std::unique_ptr<TAccessManager> ChargerDroitsGroupe(TKvPgDataBase &ADatabase, const TGUID &AIdGroupe) {
    std::unique_ptr<TKvPgSql> q(TKvPgSql::CreateRead(
        &ADatabase, QStringLiteral("select U.ACCESS from USERGROUPS U where U.ID = :IDGRP")));
    q->ParamByName(QStringLiteral("IDGRP"))->SetAsGuid(AIdGroupe);
    q->Execute();
    // An unknown group is an error and not an empty document, which would mean full access.
    if (q->Eof())
        throw Exception(QStringLiteral("id du groupe utilisateur introuvable"));
    const QString json = q->AsJsonb(QStringLiteral("access"));
    // This query is finished before LoadData runs its category checks on the same database.
    q->Close();
    auto manager = std::make_unique<TAccessManager>(&ADatabase);
    manager->LoadData(json);
    return manager;
}

std::shared_ptr<const TAccessManager> InstallerDroitsGroupe(TKvPgDataBase &ADatabase,
                                                            const TGUID &AIdGroupe) {
    try {
        // Held as const from here on: through this pointer the session can consult the rights but
        // not change them.
        std::shared_ptr<const TAccessManager> manager = ChargerDroitsGroupe(ADatabase, AIdGroupe);
        SessionRights::SetGroup(manager);
        return manager;
    } catch (const Exception &e) {
        // The refusal is recorded before the exception goes on, so a caller that handles the error
        // does not go on with the rights of a previous group.
        SessionRights::SetRefused(
            QStringLiteral("Les droits de votre groupe d'utilisateurs n'ont pas pu être lus (") +
            e.Message() + QStringLiteral(") : aucun droit n'est accordé."));
        throw;
    } catch (...) {
        // Exceptions of other classes are handled the same way, but offer no message to include.
        SessionRights::SetRefused(QStringLiteral(
            "Les droits de votre groupe d'utilisateurs n'ont pas pu être lus : aucun droit n'est accordé."));
        throw;
    }
}

void JournaliserConversionDroits(const QString &AFileName, const TGUID &AIdGroupe,
                                 const QStringList &ANames) {
    // Nothing to report: the file is neither created nor opened.
    if (ANames.isEmpty())
        return;
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Exception(QStringLiteral("Impossible d'écrire le fichier ") + AFileName +
                        QStringLiteral(" : ") + file.errorString());
    // One line for each conversion, appended to the earlier ones: date and time, group identifier,
    // then the button names separated by commas.
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                         QStringLiteral(" groupe ") + GUIDToString(AIdGroupe) +
                         QStringLiteral(" : boutons interdits non convertis en actions : ") +
                         ANames.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    file.write(line.toUtf8());
}

// Builds one JSON object with a member for each accounting period that has some access: its
// identifier and its access value, such as 7 or 8. Periods with access 0 are left out, and with
// none left the text is "{}".
QString DroitsPeriodesJson(TKvPgDataBase *ADatabase) {
    TKvPgDataBase *db = ADatabase ? ADatabase : GetFactDatabase();
    if (!db)
        throw Exception(
            QStringLiteral("Aucune connexion au dossier : les droits des exercices ne peuvent pas être lus"));
    std::unique_ptr<TKvPgSql> q(
        TKvPgSql::CreateRead(db, QStringLiteral("select P.id from PERIODECLOTURES P")));
    q->Execute();
    QString text = QStringLiteral("{");
    while (!q->Eof()) {
        const TGUID id = q->AsUuid(QStringLiteral("id"));
        const TAccessCompe a = GetAccessCompe(TCT_EXERCICE, id);
        if (a.Attrib != 0) {
            // More than the opening brace means that a member is already there, so the comma comes
            // between members and not before the first.
            if (text.size() > 1)
                text += QLatin1Char(',');
            text += QLatin1Char('"') + GuidToText(id) + QStringLiteral("\":") + QString::number(a.Attrib);
        }
        q->Next();
    }
    q->Close();
    return text + QLatin1Char('}');
}

void InstallerAutorisationDroits() {
    // Hands over the function itself and not a result, so the registry can ask for an action's
    // right when it needs it.
    RegistreActions().SetAutorisation(&DroitActionAccorde);
}
