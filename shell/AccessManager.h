#pragma once
// The rights of one user group: the forbidden actions and, per kind of category, one entry per
// restricted category (access bits, extra rights, hidden bar buttons). Reads the rights document
// (JSON text, the jsonb binary form or the older BSON form), converts the older main-window
// rights into forbidden actions, answers the rights questions and writes the document back as
// JSON with its members in a fixed order.

#include "data/KvAccessTypes.h"
#include "data/KvGroupRights.h"
#include "platform/Guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TJsonTokenReader;
class TKvPgDataBase;
class TKvPgSql;

// The blanket changes the rights editor applies to a tree node.
enum TAllSetAccess { ASA_DENYALL, ASA_READONLYALL, ASA_DENYDELALL };

// One rights entry: the rights of the group on one category.
struct TEditAcessOper {
    TGUID FCatId;         // empty when FCatuid is not a GUID
    int32_t FCodeCat = 0; // the rights editor's tree code (0 until linked); the sort key
    QString FCatuid;      // the category id as written in the document
    QString FCatName;     // display only
    int32_t FAttrib = 0;  // 0 hidden, 8 read-only, else 1 add + 2 modify + 4 delete
    bool FVisible = false, FModifier = false, FAjouter = false, FSupprimer = false, FLectureSeul = false;
    bool FAffMarge = false, FTransfert = false, FModifPrix = false, FModiftarif = false;
    bool FDepassCredit = false, FModifTotaux = false, FAffPrixAchat = false;
    // Names of the bar buttons hidden in the list, state and movement windows.
    std::array<QStringList, TypeStringListCount> FAccListstr;

    // Attrib from the check boxes; a sum of 0 gives 7 and ticks add, modify and delete.
    void SetArrtib();
    // Check boxes from the attrib (none is unticked; 0 changes nothing).
    void SetcheckValue();
    // True when the entry restricts nothing.
    bool allaccess() const;
    void FreeAccListStr();
};

// Data of one node of the rights editor's tree.
struct TNodeInfo {
    TCompoType FCompoType = TCT_MAIN;
    int32_t FTypeCat = 0;
    int32_t FCodeCat = 0;
    QString Fuid;
    QString FCategName;
    bool FCloture = false;
};

using TEditAcessList = std::vector<TEditAcessOper>;

class TAccessManager : public IKvGroupRights {
public:
    // Empty rights; the main-window categories come from the ACCESS_MAIN resource. The
    // connection serves the checks that a category still exists (the session's dossier
    // connection when null).
    explicit TAccessManager(TKvPgDataBase *ADatabase = nullptr);
    TAccessManager(const QByteArray &AStream, TKvPgDataBase *ADatabase = nullptr);
    TAccessManager(const QString &AJson, TKvPgDataBase *ADatabase = nullptr);
    ~TAccessManager() override;
    TAccessManager(const TAccessManager &) = delete;
    TAccessManager &operator=(const TAccessManager &) = delete;

    TKvPgDataBase *Database() const { return FDatabase; }
    void SetDatabase(TKvPgDataBase *ADatabase);

    // Reading. Blank text clears all rights. Bytes: JSON text, jsonb binary form or BSON.
    void LoadData(const QString &AJson);
    void LoadData(const QByteArray &AStream);
    void LoadData(TJsonTokenReader &AReader);

    // Writing: the document as JSON text, or as UTF-8 bytes without byte-order mark (the
    // array is emptied first). Both clear Modified.
    QString SaveData();
    void SaveData(QByteArray &AStream);
    // Writes the JSON text to a file, UTF-8; raises when the file cannot be written.
    void SaveToJSFile(const QString &AfileName);

    void Clear();
    void GrantAllAccess();
    bool Modified() const { return Fmodified; }
    void SetModified(bool v) { Fmodified = v; }

    // The answers the session gives from these rights.
    TAccessCompe AccessCompe(TCompoType AKind, const TGUID &ACatId) const override;
    QStringList BoutonsMasques(TCompoType AKind, const TGUID &ACatId, TTypeStringList AList) const override;

    // Forbidden actions (ids compared without case).
    bool ActionInterdite(const QString &AId) const override;
    int NbActionsInterdites() const { return int(FActionsInterdites.size()); }
    const QStringList &ActionsInterdites() const { return FActionsInterdites; }
    void InterdireAction(const QString &AId, bool AInterdite);

    // Entries.
    int GetEditAcessIndex(TCompoType AKind, int ACodeCat) const;
    int GetEditAcessIndex(TCompoType AKind, const TGUID &ACatId) const;
    const TEditAcessList *GetEditAcessRub(TCompoType AKind) const;
    const TEditAcessList *EditAcessRub(TCompoType AKind) const { return GetEditAcessRub(AKind); }
    TEditAcessOper GetEditAccessOper(TCompoType AKind, int ACodeCat) const;
    TEditAcessOper GetEditAccessOper(TCompoType AKind, const TGUID &ACatId) const;

    int getAttrib(TCompoType AKind, int AIndex) const;
    int getCodecat(TCompoType AKind, int AIndex) const;
    QString getUidCat(TCompoType AKind, int AIndex) const;
    QStringList getAccList(TCompoType AKind, int AIndex, TTypeStringList AList) const;
    int getAttribcat(TCompoType AKind, int ACodeCat) const;
    QString getUidCatCat(TCompoType AKind, int ACodeCat) const;
    QStringList getAccListCat(TCompoType AKind, int ACodeCat, TTypeStringList AList) const;
    void setAttrib(TCompoType AKind, int AIndex, int AValue);
    void setCodecat(TCompoType AKind, int AIndex, int AValue);
    void setUidcat(TCompoType AKind, int AIndex, const QString &AValue);
    // The editor changes a button list in place; Modified is set.
    QStringList &AccList(TCompoType AKind, int AIndex, TTypeStringList AList);

    static TEditAcessOper FillEditAccessRub(int ACodeCat);
    TEditAcessOper AddEditOpers(TCompoType AKind, int ACodeCat, int &AIndex);
    TEditAcessOper AddEditOpers(TCompoType AKind, int ACodeCat, const QString &ACatuid,
                                const QString &ACatName, int &AIndex);
    int AddEditAccessRub(TCompoType AKind, const TEditAcessOper &AEntry);
    void DeleteEditAcess(TCompoType AKind, int AIndex);
    // Replaces the entry at AIndex (the rights editor's changes of one category); Modified is set.
    void SetEditAccessOper(TCompoType AKind, int AIndex, const TEditAcessOper &AEntry);
    void LinkCodeCat(TCompoType AKind, const QString &ACatUid, int ACodeCat);
    bool isAcessEmptyCat(TCompoType AKind, int ACodeCat) const;
    void SetAcess(const TNodeInfo *ANode, TAllSetAccess ASetAcc);
    void GrantAcess(const TNodeInfo *ANode);

    // Main-window button names of an older document that no action links.
    const QStringList &MainNonConvertis() const { return FMainNonConvertis; }
    const QStringList &MainCats() const { return FMainCats; }

    // The document key of a kind ("documents") and the table its category ids live in.
    static QString RubricKey(TCompoType AKind);
    static QString CategoryTable(TCompoType AKind);
    static QString ListKey(TTypeStringList AList);

private:
    TEditAcessList &Rub(TCompoType AKind);
    TEditAcessOper &Entry(TCompoType AKind, int AIndex);
    const TEditAcessOper &Entry(TCompoType AKind, int AIndex) const;
    void Sort(TCompoType AKind);
    int TakeOrAdd(TCompoType AKind, const TNodeInfo &ANode);
    void ReadActions(TJsonTokenReader &AReader);
    void ReadMain(TJsonTokenReader &AReader);
    void ReadEntries(TJsonTokenReader &AReader, TCompoType AKind);
    bool CategoryExists(TCompoType AKind, TGUID &ACatId);
    void ConvertMain();

    std::array<std::unique_ptr<TEditAcessList>, CompoTypeCount> FEditAcessRub;
    bool Fmodified = false;
    QStringList FActionsInterdites; // sorted without case, no duplicates
    QStringList FMainNonConvertis;
    QStringList FMainCats;
    TKvPgDataBase *FDatabase = nullptr;
    std::map<int, std::unique_ptr<TKvPgSql>> FChecks; // one prepared check per kind
};

// The session's access manager while a group's rights are loaded, else nullptr.
std::shared_ptr<const TAccessManager> SessionAccessManager();

// Reads the rights of a group from its row of USERGROUPS. Raises "id du groupe utilisateur
// introuvable" when the group does not exist, and the reading's errors.
std::unique_ptr<TAccessManager> ChargerDroitsGroupe(TKvPgDataBase &ADatabase, const TGUID &AIdGroupe);

// Loads a group's rights and makes them the session's. When they cannot be read the session
// keeps no right at all (every action refused, every category hidden) and the error is raised
// again for the caller to show.
std::shared_ptr<const TAccessManager> InstallerDroitsGroupe(TKvPgDataBase &ADatabase, const TGUID &AIdGroupe);

// Appends one line to the log of main-window buttons that were not converted to actions:
// "dd/mm/yyyy hh:nn:ss groupe {GUID} : boutons interdits non convertis en actions : a,b" CR LF,
// UTF-8; the file is created when missing. Nothing when the list is empty.
void JournaliserConversionDroits(const QString &AFileName, const TGUID &AIdGroupe, const QStringList &ANames);

// The rights of the periods as a JSON object: period id (lower case, no braces) -> attrib, in
// the order the periods are read; hidden periods are left out.
QString DroitsPeriodesJson(TKvPgDataBase *ADatabase = nullptr);

// Puts the session's rights answer (DroitActionAccorde) into the action catalogue's
// authorisation slot; the session does it once at start-up.
void InstallerAutorisationDroits();
