#pragma once
// The registry of document editors and the routines that open documents from anywhere.
//
// Each editor window unit registers, at load (InscrireEditeurDocument in a static TInscription),
// its window class and parameters class under the document kinds (typex), operation families or
// cashier variants (family + 1000) it edits. Callers never create an editor themselves: they open
// an existing document by its id (OpenDocument, OpenDocumentModal, GetDocument) or a new document
// of a category (GetNewDocument); these read the document's category, kind and third party, check
// the group's rights on documents and third parties and the exercise, and open the registered
// editor, reusing the open window of the same document. TransfertDoc and both addReglement start a
// new document from existing ones and end in GetNewDocument. Main thread only.

#include "framework/Formes.h"
#include "framework/FrBaseFiche.h"
#include "framework/documents/DocInfoParams.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class TfoCustomDocument;

// The document read before it is opened: its category and kind, its third party with that third
// party's category and kind, and the rights bytes found for both.
struct TInfoDocOuverture {
    TGUID CodeCat;
    int32_t TypeX = 0;
    TGUID CodeCli;
    TGUID CatCli;
    int32_t TypeCli = 0;
    uint8_t AttribDoc = 0;
    uint8_t AttribTiers = 0;
    bool NotFound = false;
};

// One registered editor: the window class, its parameters class and the key it is found under.
class TDocItem {
public:
    TDocItem(const TFormeClasse &aBaseClass, const TDocInfoParamsClass &AInfoClass, int32_t ATypeOper)
        : FBaseClass(aBaseClass), FInfoParamsClass(AInfoClass), FTypeOper(ATypeOper) {}

    const TFormeClasse &BaseClasses() const { return FBaseClass; }
    const TDocInfoParamsClass &InfoParamsClass() const { return FInfoParamsClass; }
    // A document kind (1 to 33), a family code (from 100) or a family + 1000 (cashier editors).
    int32_t TypeOper() const { return FTypeOper; }
    bool Securites() const { return true; }

    // Opens the editor on InfoDoc (its parameters are copied by the window). With aOutPut the
    // window is modal, aOutPut receives its parameters after OK, and the result is nullptr;
    // otherwise the MDI window, an open editor of the same document being brought forward.
    TfoCustomDocument *execute(const TDocInfoParams *InfoDoc, const TFillDocInfoParamsProc &aOutPut);
    // The same for a document taken from the history journal: always a new window, its caption
    // marked.
    TfoCustomDocument *executeDocJour(const TDocInfoParams *InfoDoc, const TFillDocInfoParamsProc &aOutPut);

private:
    TfoCustomDocument *OuvrirEditeur(const TDocInfoParams *InfoDoc, const TFillDocInfoParamsProc &aOutPut,
                                     bool AReuse, bool AMarks);

    TFormeClasse FBaseClass;
    TDocInfoParamsClass FInfoParamsClass;
    int32_t FTypeOper = 0;
};

// The registry of document editors; filled at load, never changed afterwards.
class TDocs {
public:
    // Raises an internal error when an editor is already registered under ATypeOper.
    void AddAction(const TFormeClasse &aBaseClass, const TDocInfoParamsClass &AInfoClass, int32_t ATypeOper);
    // The first item registered under exactly this key, nullptr when none.
    TDocItem *ActionByTypeOper(int32_t aTypeOper);
    // The editor of a kind: registered under the kind itself, else the first registered under a
    // family that contains the kind; nullptr when none.
    TDocItem *ActionByTypeX(int32_t aTypex);
    // The editor of a kind for a new document, with the third-party family, the article family and
    // the default third party its documents use (0, 0 and the empty GUID when none is known). With
    // Acaissier a cashier variant (family + 1000) is preferred.
    TDocItem *ActionByTypeXWithParam(int32_t aTypex, bool Acaissier, int32_t &typeopercli,
                                     int32_t &typeoperart, TGUID &codecli);
    TDocItem *GetItems(int Index) { return FItems[size_t(Index)].get(); }
    int Count() const { return int(FItems.size()); }

private:
    std::vector<std::unique_ptr<TDocItem>> FItems;
};

// The single registry, created on first use.
TDocs &Docs();

// Registers an editor window under each of the keys, in that order; for a load-time registration:
//   const TInscription gInscription([] {
//       InscrireEditeurDocument(FormeClasseOf<TFoKvDocArt>(), DocInfoParamsClassOf<TDocInfoParams>(), {1, 2,
//       3});
//   });
void InscrireEditeurDocument(const TFormeClasse &aBaseClass, const TDocInfoParamsClass &AInfoClass,
                             std::initializer_list<int32_t> ATypesOper);
template <class T> TDocInfoParamsClass DocInfoParamsClassOf() {
    return [](IInfoParamsFrame *aFrame) { return std::make_unique<T>(aFrame); };
}

// Reads the document for opening and checks the group's rights on its category and on its third
// party's category; raises "Document non trouvé : {…}", "Accès refusé pour ce document" or
// "Accès refusé pour ce tiers". Read-only rights pass.
TInfoDocOuverture LireInfoDocument(const TGUID &AId);

// Opens the editor of an existing document (rights read, recent item noted); aInput fills the
// parameters before the window is made, aOutput makes it modal (see TDocItem::execute).
TfoCustomDocument *GetDocument(const TGUID &AId, const TFillDocInfoParamsProc &aInput = {},
                               const TFillDocInfoParamsProc &aOutput = {});
// The editor of an existing document as an MDI window, showing the article ACodeArt when given.
TfoCustomDocument *OpenDocument(const TGUID &AId, const TGUID &ACodeArt = TGUID());
// The editor of an existing document as a modal window.
void OpenDocumentModal(const TGUID &AId);
// Opens the editor of a new document of the category ACodeCat, after the checks of the rights
// (visibility, transfer or add), of the exercise and the choice of its third party; nullptr when
// no third party was found or chosen, and for a modal window.
TfoCustomDocument *GetNewDocument(const TGUID &ACodeCat, const TFillDocInfoParamsProc &aInput = {},
                                  const TFillDocInfoParamsProc &aOutput = {}, bool Acaissier = false);

// Makes a document of the category ACodeCat from the source documents ASelcode (completed in
// place with their category, third party and store), for the third party ACodeCli (the first
// source's when empty), the sources being checked against the link category ACatLien when given.
// Opens nothing without third party or category.
void TransfertDoc(QList<TInfoDocTransfert> &ASelcode, const TGUID &ACodeCat, const TGUID &ACodeCli,
                  const TGUID &ACatLien, const TOnSaveDocument &AOnSaveDocument = {});
// A payment for the documents ASources (the first one decides the third party and the category).
void addReglement(const QList<TInfoDocTransfert> &ASources);
// A payment for a third party in the account category ACatCompte; AClient chooses a client
// payment for a third party that is both client and supplier.
void addReglement(const TGUID &ACodeTiers, const TGUID &ACatCompte, bool AClient);
