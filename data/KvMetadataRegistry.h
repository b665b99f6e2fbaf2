#pragma once
// TMetadataRegistry: the open dossier's catalogue of operation types (kinds and families of
// documents, articles and third parties, kinds of document links), read once from its type
// tables when the dossier opens and queried from memory afterwards. Main thread only.

#include "platform/Guid.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

class TKvPgSql;

// One row of typeoperdoc.
struct TOperDocInfo {
    int TypeOper = 0;    // family of documents (100-104)
    int Typex = 0;       // document kind
    int TypeOperCli = 0; // family of third parties these documents use
    int TypeOperArt = 0; // family of articles these documents use
    TGUID CodeCli;       // third party proposed by default (empty GUID: none)
    QString Categorie;   // title of the kind
    QString Famille;     // title of the family
};

// One row of typeoperart.
struct TOperArtInfo {
    int TypeOper = 0; // family of articles (200-207)
    int Typex = 0;    // article kind
    QString Categorie;
    QString Famille;
    bool HasTarif = false;   // carry sale prices
    bool Stockable = false;  // held in stock
    bool HasFournis = false; // have suppliers
};

// One row of typeopercli.
struct TOperCliInfo {
    int TypeOper = 0; // family of third parties (300-303)
    int Typex = 0;    // kind of third party
    QString Categorie;
    QString Famille;
};

// One row of typeliendoc: a kind of link between two documents.
struct TLienDocInfo {
    int Typex = 0;
    QString Categorie;
    QString Description;
    int TypeOperCol = 0; // document family allowed on each side (0: any)
    int TypeOperCop = 0;
    int Id = 0;   // the key the menus' sets of link types name
    int Code = 0; // the same value as Id
};

// An entry of a list offered in a combo box: the text shown and the code it stands for.
struct TCodeItem {
    QString Text;
    int Code = 0;
    friend bool operator==(const TCodeItem &a, const TCodeItem &b) {
        return a.Text == b.Text && a.Code == b.Code;
    }
};
using TCodeItems = QList<TCodeItem>;

class TMetadataRegistry {
public:
    // The single registry of the process, made on first use.
    static TMetadataRegistry *GetInstance();

    // Empties the registry and reads the four type tables, through APg when given, otherwise
    // through a read statement of its own on the dossier database.
    void LoadFromDatabase(TKvPgSql *APg = nullptr);

    const QList<TOperDocInfo> &Docs() const { return FDocs; }
    const QList<TOperArtInfo> &Arts() const { return FArts; }
    const QList<TOperCliInfo> &Clis() const { return FClis; }
    const QList<TLienDocInfo> &Liens() const { return FLiens; }

    // Document kinds.
    QString GetDocTitle(int ATypeDoc) const;
    QString GetDocMask(int ATypeDoc) const;
    QString GetDocFamilyTitle(int ATypeOperDoc) const;
    QString GetDocTitleType(int ATypeDoc, int ATypeOperDoc) const;
    bool IsDocument(int ATypeOperDoc) const;
    void CheckDocument(int ATypeOperDoc) const;
    bool IsTypeDocIn(int ATypeDoc, int ATypeOperDoc) const;
    bool IsTypeDocInTypeOperDoc(int ATypex, int ATypeOper) const { return IsTypeDocIn(ATypex, ATypeOper); }
    bool IsTypeDocInTypeOperDocParam(int ATypex, int ATypeOper, int &ATypeOperCli, int &ATypeOperArt,
                                     TGUID &ACodeCli) const;
    bool IsTypeDocInTypeOperDocParam(int ATypex, int ATypeOper, int &ATypeOperCli, int &ATypeOperArt,
                                     int &ACodeCli) const;
    static bool IsDocGereStock(int ATypeDoc);
    int GetOperTypeDocArt(int ATypeOperDoc) const;
    int GetOperTypeDocCli(int ATypeOperDoc) const;
    int GetOperTypeDocInvCli(int ATypeOperCli) const;
    QString GetDocTitleTypex(int ATypeDoc, bool &AEndOfList) const;
    QString GetDocTitleFacture(int ATypeDoc, bool &AEndOfList) const;
    QString GetDocTitleFactVente(int ATypeDoc, bool &AEndOfList) const;
    QString GetDocTitleFactAchat(int ATypeDoc, bool &AEndOfList) const;
    QString GetDocTitleFactCess(int ATypeDoc, bool &AEndOfList) const;
    QString GetDocTitleFactStock(int ATypeDoc, bool &AEndOfList) const;
    void FillDocItems(TCodeItems &AItems, int ATypeOperDoc) const;
    void FillStockDocItems(TCodeItems &AItems) const;

    // Article kinds; the flag tests take a kind (below 200) or a family code (200 and above).
    QString GetArtTitle(int ATypeArt) const;
    QString GetArtFamilyTitle(int ATypeOperArt) const;
    QString GetArtTitleType(int ATypeArt, int ATypeOperArt) const;
    bool IsArticle(int ATypeOperArt) const;
    void CheckArticle(int ATypeOperArt) const;
    bool IsTypeArtIn(int ATypeArt, int ATypeOperArt) const;
    static QString GetArtCodeMask(int ATypeArt);
    bool IsTypeArtHasTarif(int ATypeArt) const;
    bool IsTypeArtStockable(int ATypeArt) const;
    bool IsTypeArtHasFournisseur(int ATypeArt) const;
    bool IsTypeArtCharge(int ATypeArt) const;
    QString GetArtTitleTypex(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleFacturation(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleVente(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleAchat(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleImportation(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleCession(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleProdProduit(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleProdMatiere(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleStock(int ATypeArt, bool &AEndOfList) const;
    QString GetArtTitleCharges(int ATypeArt, bool &AEndOfList) const;
    void FillArtItems(TCodeItems &AItems, int ATypeOperArt) const;

    // Kinds of third party.
    QString GetCliTitle(int ATypeCli) const;
    static QString GetCliCodeMask(int ATypeCli);
    QString GetCliFamilyTitle(int ATypeOperCli) const;
    QString GetCliTitleType(int ATypeCli, int ATypeOperCli) const;
    bool IsClient(int ATypeOperCli) const;
    void CheckClient(int ATypeOperCli) const;
    bool IsTypeCliIn(int ATypeCli, int ATypeOperCli) const;
    QString GetCliTitleTypex(int ATypeCli, bool &AEndOfList) const;
    QString GetCliTitleFacture(int ATypeCli, bool &AEndOfList) const;
    QString GetCliTitleVente(int ATypeCli, bool &AEndOfList) const;
    QString GetCliTitleAchat(int ATypeCli, bool &AEndOfList) const;
    QString GetCliTitleCompteCli(int ATypeCli, bool &AEndOfList) const;
    void FillCliItems(TCodeItems &AItems, int ATypeOperCli) const;

    // Fixed labels and small functions.
    static QString GetTresorerieTitle(int AType);
    static QString GetTableTitle(int ATypeTable, bool &AEndOfList);
    static QString GetOperTableTitle(int ATypeOper, bool &AEndOfList);
    static QString TitleCase(const QString &ACaption, bool All);
    static bool IsStockNeg(double AQuantite, double AStock) { return AStock - AQuantite < 0; }

private:
    TMetadataRegistry() = default;
    void Clear();
    void BuildTitleIndexes();

    QList<TOperDocInfo> FDocs;
    QList<TOperArtInfo> FArts;
    QList<TOperCliInfo> FClis;
    QList<TLienDocInfo> FLiens;
    QHash<int, QString> FDocTitleByTypex;
    QHash<int, QString> FDocFamilyByOper;
    QHash<int, QString> FArtTitleByTypex;
    QHash<int, QString> FArtFamilyByOper;
    QHash<int, QString> FCliTitleByTypex;
    QHash<int, QString> FCliFamilyByOper;
};

// The registry, as the notification filter reaches it.
TMetadataRegistry *GetRegistry();
