/*
 * Turns the kinds of the metadata registry into combo entries, then rebuilds the combo from them.
 * Each public filler picks its kinds and heading, and Remplir does the rest, storing the kind
 * number as an int object beside its text. TypexCombo later reads that object back, so both sides
 * must keep the exact type int.
 */
#include "framework/KindFilterCombos.h"

#include "data/KvMetadataRegistry.h"
#include "platform/editors/Editors.h"

#include <QtCore/QList>
#include <any>
#include <utility>

namespace {

struct TKindEntry {
    QString Text;
    int Typex = 0;
};

// One filling of a combo inside one update of its items.
int Remplir(TKvComboBox *ACombo, int ATypex, const QString &AHeading, const QList<TKindEntry> &AEntries) {
    if (!ACombo)
        return -1;
    ACombo->BeginUpdate();
    // Index 0 is the heading, so a kind absent from the entries leaves the heading selected.
    int selected = 0;
    try {
        ACombo->ClearItems();
        ACombo->AddItem(AHeading, std::any(0));
        for (const TKindEntry &e : AEntries) {
            const int i = ACombo->AddItem(e.Text, std::any(e.Typex));
            if (e.Typex == ATypex)
                selected = i;
        }
        ACombo->SetItemIndex(selected);
    } catch (...) {
        // An update left open would outlast the exception, so it is closed before the error goes
        // on.
        ACombo->EndUpdate();
        throw;
    }
    ACombo->EndUpdate();
    return ACombo->ItemIndex();
}

template <class Row> QList<TKindEntry> RowsOfFamily(const QList<Row> &ARows, int ATypeOper) {
    QList<TKindEntry> entries;
    for (const Row &r : ARows)
        if (r.TypeOper == ATypeOper)
            entries.append({r.Categorie, r.Typex});
    return entries;
}

} // namespace

int RemplirComboTypesDocFamille(TKvComboBox *ACombo, int ATypex, int ATypeOperDoc) {
    const TMetadataRegistry *r = TMetadataRegistry::GetInstance();
    return Remplir(ACombo, ATypex, r->GetDocFamilyTitle(ATypeOperDoc), RowsOfFamily(r->Docs(), ATypeOperDoc));
}

int RemplirComboTousDocuments(TKvComboBox *ACombo, int ATypex) {
    QList<TKindEntry> entries;
    for (const TOperDocInfo &d : TMetadataRegistry::GetInstance()->Docs()) {
        // Ends the walk, not just this entry: it counts on the registry listing kinds in ascending
        // order, with those from 100 up last.
        if (d.Typex >= 100)
            break;
        entries.append({d.Categorie, d.Typex});
    }
    return Remplir(ACombo, ATypex, QStringLiteral("Tous les documents"), entries);
}

int RemplirComboTypesArticles(TKvComboBox *ACombo, int ATypex, int ATypeOperArt) {
    const TMetadataRegistry *r = TMetadataRegistry::GetInstance();
    return Remplir(ACombo, ATypex, r->GetArtFamilyTitle(ATypeOperArt), RowsOfFamily(r->Arts(), ATypeOperArt));
}

int RemplirComboTypesTiers(TKvComboBox *ACombo, int ATypex, int ATypeOperCli) {
    const TMetadataRegistry *r = TMetadataRegistry::GetInstance();
    return Remplir(ACombo, ATypex, r->GetCliFamilyTitle(ATypeOperCli), RowsOfFamily(r->Clis(), ATypeOperCli));
}

int TypexCombo(const TKvComboBox *ACombo, int AIndex) {
    if (!ACombo)
        return 0;
    const std::any &o = ACombo->ItemObject(AIndex);
    // The pointer form of any_cast gives null on an empty or non-int object instead of throwing,
    // hence the 0.
    const int *v = std::any_cast<int>(&o);
    return v ? *v : 0;
}
