#pragma once
// What a scanned barcode designates in the dossier: an article through one of its four barcodes
// (unit, carton, bag, pallet) or a lot through its own, soft-deleted rows left out and an
// article preferred to a lot. Weighing-scale labels (13 characters beginning with "2") give a
// weight and are looked up by their article part. CheckCodeBarresExist turns a code already in
// use into a French error, so that record screens can refuse it.

#include "platform/Guid.h"

#include <QtCore/QString>

class TKvPgDataBase;

enum class TTypeCodeABarres { TCA_UNITE, TCA_CARTON, TCA_SACHET, TCA_PALLETE, TCA_LOT };

struct TCodeBarresInfo {
    TTypeCodeABarres itm = TTypeCodeABarres::TCA_UNITE;
    TGUID CodeArt;    // empty: nothing found
    TGUID ArtlotCode; // empty for an article barcode
    bool IsBalance = false;
    double QuantBalance = 0;
};

// The article part and the weight of a scale label; false (code kept whole) when the code is no
// scale label or its weight does not read.
bool LireEtiquetteBalance(const QString &ACode, QString &AArticle, double &APoids);

class TSearchCodeBarre {
public:
    // Looks ACodeBarres up on the dossier connection (or ADatabase); a scale label's code is
    // replaced by its article part, also in the caller's variable.
    explicit TSearchCodeBarre(QString &ACodeBarres, TKvPgDataBase *ADatabase = nullptr);

    const TCodeBarresInfo &Info() const { return FInfo; }
    // Raises the French message naming where the code is used, when the lookup found it.
    void CheckCodeBarresExist();
    const QString &CodeArticle() const { return FCodeArticle; }
    const QString &Designation() const { return Fdesignation; }
    const QString &NumLot() const { return Fnumlot; }

private:
    TKvPgDataBase *Database() const;
    TKvPgDataBase *FDatabase;
    TCodeBarresInfo FInfo;
    QString FCodeArticle, Fdesignation, Fnumlot;
};
