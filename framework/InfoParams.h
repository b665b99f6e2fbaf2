#pragma once
// The parameters handed to every window and its frame: which record the window shows, its
// category and kind, the store, depot, field-sales session and exercise it works in, and the
// rights of the logged-in user's group on the window's category (looked up once and cached).
// Each screen derives its own parameters class; Compare tells the window registry whether an
// open window already shows the same thing.

#include "data/KvAccessTypes.h"
#include "data/KvDomainEntities.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// What the parameters ask of the frame they belong to; the record frame answers.
class IInfoParamsFrame {
public:
    virtual ~IInfoParamsFrame() = default;
    virtual bool isEmpty() const = 0;
    virtual bool IsError() const = 0;
    virtual bool ModifiedByUser() const = 0;
    virtual bool ReadOnly() const = 0;
    // Called after the kind or the store of the frame's parameters changed.
    virtual void TypeXChange() = 0;
    virtual void SetMag(const TGUID &AMag) = 0;
    // The destination store and the materials store of a document; frames without them ignore it.
    virtual void SetMagDest(const TGUID &AMag) {}
    virtual void SetMagMat(const TGUID &AMag) {}
};

// What the parameters take from the open session. The session installs it when a dossier opens
// and clears it when the dossier closes; while it is empty every value is the empty GUID and no
// exercise is closed.
struct TInfoParamsSession {
    std::function<TGUID()> CodePeriode; // the dossier's current exercise
    std::function<TGUID()> Mag;         // the current store
    std::function<TGUID()> ArtDepot;    // the user's depot
    std::function<TGUID()> IdCession;   // the chosen field-sales session
    // Reads whether an exercise is closed (PERIODECLOTURES).
    std::function<bool(const TGUID &ACodePeriode)> ExerciceCloture;
};
void SetInfoParamsSession(const TInfoParamsSession &ASession);
void ClearInfoParamsSession();

// The content of a version taken from the history journal.
using TOnGetJournalJsonContenu = std::function<QString()>;
// An integer that may be absent (kind, operation family).
using TOptionalInt = std::optional<int32_t>;

class TCustomInfoParams {
public:
    explicit TCustomInfoParams(IInfoParamsFrame *aFrame = nullptr);
    virtual ~TCustomInfoParams();
    TCustomInfoParams(const TCustomInfoParams &) = delete;
    TCustomInfoParams &operator=(const TCustomInfoParams &) = delete;

    // Virtual operations.
    virtual bool GetIsNewDoc() const { return false; }
    // Copies the shared values; never the rights, CompoType, IndexAccList, Frame or the flags.
    virtual void assign(const TCustomInfoParams &info);
    // True when info designates the same thing (an open window is then reused); none by default.
    virtual bool Compare(const TCustomInfoParams &info) const { return false; }
    // Loads the rights on the category (nothing without category or kind of component).
    virtual void GetAccAuto() const;
    // Writes a field that a parameters class of a business area declares, by its name, so that
    // a command of the shell fills it without including that area. A class answers the names it
    // declares and passes the others to its base; here every name is unknown: internal error.
    virtual void SetChamp(const QString &ANom, const QVariant &AValeur);

    // Properties.
    const TGUID &Id() const { return FId; }
    void SetId(const TGUID &v) { FId = v; }
    const TGUID &Code() const { return FId; }
    void SetCode(const TGUID &v) { FId = v; }
    const TOptionalInt &TypeX() const { return FTypeX; }
    void SetTypeX(int32_t v);
    const TOptionalInt &TypeOper() const { return FtypeOper; }
    void SetTypeOper(int32_t v) { FtypeOper = v; }
    const TGUID &CodeCat() const { return FCodeCat; }
    void SetCodeCat(const TGUID &v);
    const TAccessCompe &Autorisation() const;
    const TGUID &IdCession() const { return FIdCession; }
    void SetIdCession(const TGUID &v) { FIdCession = v; }
    const TGUID &IdUser() const { return FIdUser; }
    void SetIdUser(const TGUID &v) { FIdUser = v; }
    const TGUID &mag() const { return Fmag; }
    void Setmag(const TGUID &v);
    const TGUID &ArtDepot() const { return FArtDepot; }
    void SetArtDepot(const TGUID &v) { FArtDepot = v; }
    const TGUID &CatStock() const { return FCatStock; }
    void SetCatStock(const TGUID &v) { FCatStock = v; }
    const TGUID &CatCompteCli() const { return FCatCompteCli; }
    void SetCatCompteCli(const TGUID &v) { FCatCompteCli = v; }
    // The exercise the window works in.
    const TGUID &CodePeriode() const { return FCodePeriode; }
    void SetCodePeriode(const TGUID &v);
    bool ExerciceCloture() const { return FExerciceCloture; }
    const TOnGetJournalJsonContenu &OnGetJournalJsonContenu() const { return FOnGetJournalJsonContenu; }
    void SetOnGetJournalJsonContenu(const TOnGetJournalJsonContenu &v) { FOnGetJournalJsonContenu = v; }
    void *Pdata() const { return FPdata; }
    void SetPdata(void *v) { FPdata = v; }
    TCompoType CompoType() const { return FCompoType; }
    TTypeStringList IndexAccList() const { return FindexAccList; }
    void SetIndexAccList(TTypeStringList v) { FindexAccList = v; }
    IInfoParamsFrame *Frame() const { return FFrame; }
    bool IsNewDoc() const { return GetIsNewDoc(); }

    // Rights questions.
    bool isVisible() const { return FAutorisation.Attrib != 0; } // as stored, without loading
    bool CanAdd() const { return Autorisation().Attrib & 1; }
    bool CanModify() const;
    bool CanDelete() const;
    bool CanAffMarge() const { return Autorisation().AffMarge; }
    bool CanTransfert() const { return Autorisation().Transfert; }
    bool CanDepassCredit() const { return Autorisation().DepassCredit; }
    bool CanAffPrixAchat() const { return Autorisation().AffPrixAchat; }
    bool CanModifPrix() const { return !IsAlwaysReadOnly() && Autorisation().ModifPrix; }
    bool CanModiftarif() const { return !IsAlwaysReadOnly() && Autorisation().Modiftarif; }
    bool CanModifTotaux() const { return !IsAlwaysReadOnly() && Autorisation().ModifTotaux; }
    bool IsAlwaysReadOnly() const;
    bool isPeriodeReadOnly() const;
    // Closed, or the group may only read it.
    bool ExerciceReadOnly() const;
    bool IsEditedFromJournal() const { return bool(FOnGetJournalJsonContenu); }
    bool isEmpty() const { return FFrame ? FFrame->isEmpty() : true; }
    bool IsError() const { return FFrame ? FFrame->IsError() : false; }
    bool IsModified() const { return FFrame ? FFrame->ModifiedByUser() : false; }
    // The kind when it is above 0, else the operation family.
    int32_t ParamTypeOper() const;

    bool flgAssigned = false;  // free for the caller
    bool NotShowModal = false; // the registry takes the modal result without showing the window
    bool flgError = false;     // the frame's last save failed

protected:
    TGUID FId;
    TOptionalInt FTypeX;
    TOptionalInt FtypeOper;
    TGUID FCodeCat;
    mutable TAccessCompe FAutorisation;
    TGUID FIdCession;
    TGUID FIdUser;
    TGUID Fmag;
    TGUID FArtDepot;
    TGUID FCatStock;
    TGUID FCatCompteCli;
    TGUID FCodePeriode;
    bool FExerciceCloture = false;
    TOnGetJournalJsonContenu FOnGetJournalJsonContenu;
    void *FPdata = nullptr;
    TCompoType FCompoType = TCT_AUCUN;
    TTypeStringList FindexAccList = TSTRL_AUCUN;
    IInfoParamsFrame *FFrame = nullptr;

private:
    void InitExercice(const TGUID &ACodePeriode);
};

// Makes a parameters object of one class for a frame (nullptr for a caller's object).
using TCustomInfoParamsClass = std::function<std::unique_ptr<TCustomInfoParams>(IInfoParamsFrame *)>;
template <class T> TCustomInfoParamsClass InfoParamsClassOf() {
    return [](IInfoParamsFrame *aFrame) { return std::make_unique<T>(aFrame); };
}
// Fills the parameters before a window opens, or reads them back after a dialog.
using TFillInfoParamsProc = std::function<void(TCustomInfoParams &)>;
