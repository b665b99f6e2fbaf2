/*
 * Loads the catalogues of bar buttons compiled into the program and shows or hides live bar items
 * according to the session's rights. A catalogue is found through the resource table by window
 * kind and list kind, read as bytes and parsed into categories and buttons held in two parallel
 * lists. The passes do not use the catalogue: they take the manager's real items, group them by
 * bar category and combine the hidden names from the session's access manager with the answer of
 * the action registry. Both manager passes end in the same per-item function, so one rule decides
 * visibility everywhere.
 */
#include "shell/AccessRibbon.h"

#include "platform/Exception.h"
#include "platform/JsonStream.h"
#include "platform/bars/Bars.h"
#include "shell/AccessManager.h"
#include "shell/ActionsRegistry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A window and list kind without a row, such as TCT_TRESOR with TSTRL_ETAT, has no
// catalogue.
const std::vector<TResBarManInfo> &ResBarManInfos() {
    static const std::vector<TResBarManInfo> infos = {
        {"Access_main", TCT_MAIN, TSTRL_LIST, ""},
        {"Access_article_list", TCT_ARTICLE, TSTRL_LIST, "Liste des articles"},
        {"Access_article_etat", TCT_ARTICLE, TSTRL_ETAT, "Etat des Stocks"},
        {"Access_article_mvt", TCT_ARTICLE, TSTRL_MVT, "Fiche de stock"},
        {"Access_client_list", TCT_CLIENT, TSTRL_LIST, "Liste des tièrs"},
        {"Access_client_etat", TCT_CLIENT, TSTRL_ETAT, "Etat des comptes tièrs"},
        {"Access_client_mvt", TCT_CLIENT, TSTRL_MVT, "Fiche mouvement de compte tiers"},
        {"Access_document_list", TCT_DOCUMENT, TSTRL_LIST, "Liste des documents"},
        {"Access_document_edit", TCT_DOCUMENT, TSTRL_ETAT, "Edition de document"},
        {"Access_Reglement_list", TCT_DOCREGL, TSTRL_LIST, "Liste des Règlements"},
        {"Access_document_edit", TCT_DOCREGL, TSTRL_ETAT, "Edition de document"},
        {"access_tresor_list", TCT_TRESOR, TSTRL_LIST, "Liste des comptes de trésorerie"},
        {"access_tresor_mvt", TCT_TRESOR, TSTRL_MVT, "Mouvement des comptes de trésorerie"},
    };
    return infos;
}

QByteArray AccessResourceBytes(const QString &AResName) {
    const QString wanted = AResName + QStringLiteral(".bson");
    const QDir dir(QStringLiteral(":/access"));
    // Qt resource paths are case-sensitive and the table mixes "Access_" and "access_", so the
    // directory is listed and compared without case instead of opening a built path.
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(dir.filePath(entry));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

TBarManRessources::TBarManRessources(TCompoType ACompType, TTypeStringList ATypeList, int) {
    for (const TResBarManInfo &info : ResBarManInfos()) {
        if (info.FCompoType == ACompType && info.FTypeStringList == ATypeList) {
            // The tab name comes from the row, not from the resource, so it is set even when the
            // resource yields no category.
            LoadResource(QString::fromUtf8(info.FResName));
            FTabulName = QString::fromUtf8(info.FtabName);
            break;
        }
    }
}

TBarManRessources::~TBarManRessources() {
    clearCheckBox();
}

void TBarManRessources::LoadResource(const QString &AResName) {
    LoadBson(AccessResourceBytes(AResName));
}

namespace {

// The button field named "f" + member, compared without case.
QString *TextField(TBarManResBarButon &b, const QString &field) {
    if (field.compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0)
        return &b.FName;
    if (field.compare(QLatin1String("fcaption"), Qt::CaseInsensitive) == 0)
        return &b.Fcaption;
    if (field.compare(QLatin1String("fdescription"), Qt::CaseInsensitive) == 0)
        return &b.Fdescription;
    if (field.compare(QLatin1String("fhint"), Qt::CaseInsensitive) == 0)
        return &b.Fhint;
    return nullptr;
}

} // namespace

// Replaces the whole catalogue; empty bytes leave it empty. Each array met outside a category
// becomes one category, and each object directly inside it one button.
void TBarManRessources::LoadBson(const QByteArray &ABson) {
    FBarManCategories.clear();
    FCategories.clear();
    if (ABson.isEmpty())
        return;
    TBsonReader reader(ABson);
    QString lastName;
    while (reader.Read()) {
        if (reader.TokenType() == TJsonToken::PropertyName) {
            // Names of other members land here too, but an array's own name is the last one read
            // before it starts, so lastName is the category name at that point.
            lastName = reader.Value();
            continue;
        }
        if (reader.TokenType() != TJsonToken::StartArray)
            continue; // the root and the title document
        auto categorie = std::make_unique<TBarManCategorie>();
        TBarManCategorie *cat = categorie.get();
        // Name and category are appended together: index i in FCategories must describe index i in
        // FBarManCategories.
        FCategories.append(lastName);
        FBarManCategories.push_back(std::move(categorie));
        int depth = 0;
        TBarManResBarButon *button = nullptr;
        while (reader.Read()) {
            const TJsonToken t = reader.TokenType();
            if (t == TJsonToken::StartObject) {
                // Only an object at depth 0 starts a new button; a deeper one would keep filling
                // the current button.
                if (depth == 0) {
                    cat->FBarButons.push_back(std::make_unique<TBarManResBarButon>());
                    button = cat->FBarButons.back().get();
                }
                ++depth;
            } else if (t == TJsonToken::PropertyName && button) {
                // The prefix turns a document member into a field name: "Caption" gives
                // "fCaption", which matches "fcaption" without case.
                const QString field = QStringLiteral("f") + reader.Value();
                QString *text = TextField(*button, field);
                const bool image = field.compare(QLatin1String("fimageindex"), Qt::CaseInsensitive) == 0;
                if (!text && !image)
                    throw Exception(QStringLiteral("Nom de champs incorrect ") + field +
                                    QStringLiteral(" Dans FAccessBoutons"));
                // Steps from the member name to its value; without it the value token would reach
                // the outer branches and end the category.
                reader.Read();
                if (image)
                    button->Fimageindex = int(reader.AsInt64());
                else
                    *text = reader.Value();
            } else if (t == TJsonToken::EndObject) {
                --depth;
            } else {
                break; // the end of the category's array
            }
        }
    }
}

void TBarManRessources::clearCheckBox() {
    for (const auto &cat : FBarManCategories)
        for (const auto &b : cat->FBarButons)
            b->Fcheckbox = nullptr;
}

// An empty catalogue raises here, whereas GetBarManCategorie returns nullptr for it.
QString TBarManRessources::GetCategorie(int ACattIndex) const {
    if (FCategories.isEmpty())
        throw Exception(QStringLiteral("catIndex hors limites"));
    if (ACattIndex < 0 || ACattIndex >= FCategories.size())
        throw Exception(QStringLiteral("Index de liste hors limites (%1)").arg(ACattIndex));
    return FCategories.at(ACattIndex);
}

// An empty catalogue gives an empty list; a wrong index in a filled one raises through
// GetBarManCategorie.
QStringList TBarManRessources::GetItems(int AIndex) const {
    QStringList names;
    if (const TBarManCategorie *cat = GetBarManCategorie(AIndex))
        for (const auto &b : cat->FBarButons)
            names.append(b->FName);
    return names;
}

TBarManCategorie *TBarManRessources::GetBarManCategorie(int ACatIndex) const {
    if (FBarManCategories.empty())
        return nullptr;
    // The negative test comes first because -1 cast to size_t would become a huge index.
    if (ACatIndex < 0 || size_t(ACatIndex) >= FBarManCategories.size())
        throw Exception(QStringLiteral("Index de liste hors limites (%1)").arg(ACatIndex));
    return FBarManCategories[size_t(ACatIndex)].get();
}

int TBarManRessources::GetdxBarButtonCount(int ACatIndex) const {
    const TBarManCategorie *cat = GetBarManCategorie(ACatIndex);
    return cat ? cat->Count() : 0;
}

// ---------------------------------------------------------------------------------------------
// Rights passes

namespace {

// Whether a pass runs: a group's rights are in force, or they could not be read (then every
// button whose action is refused is hidden).
bool PassesActives() {
    const TSessionRightsState s = SessionRights::State();
    return s == TSessionRightsState::Group || s == TSessionRightsState::Refused;
}

// The items of each category of the manager, in item order.
QList<QList<TBarItem *>> ItemsParCategorie(const TBarManager *m) {
    // One list per category, empty ones included, so the position in the result is the category
    // index. Items whose category is outside the range are left out, and the passes never change
    // them.
    QList<QList<TBarItem *>> cats(m->Categories().size());
    for (int i = 0; i < m->ItemCount(); ++i) {
        TBarItem *item = m->Item(i);
        if (item->Category() >= 0 && item->Category() < cats.size())
            cats[item->Category()].append(item);
    }
    return cats;
}

// One update bracket of the manager, closed even when a pass raises.
class Bracket {
public:
    explicit Bracket(TBarManager *m) : FM(m) { FM->BeginUpdate(); }
    ~Bracket() { FM->EndUpdate(); }

private:
    TBarManager *FM;
};

} // namespace

void AppliquerAccesBoutons(const QList<TBarItem *> &AItems, const QStringList *ANames) {
    const TVelmorRegistreActions &registre = RegistreActions();
    for (TBarItem *item : AItems) {
        // A listed name hides the item whatever the registry says; otherwise the registry decides.
        // Null names leave the decision to the registry alone.
        const bool hidden =
            (ANames && ANames->contains(item->Name(), Qt::CaseInsensitive)) || !registre.BoutonAutorise(item);
        item->SetVisible(hidden ? ivNever : ivAlways);
    }
}

void AppliquerAccesRuban(TBarManager *ABarManager) {
    // Returning here leaves the buttons exactly as they are; nothing is shown again.
    if (!ABarManager || !PassesActives())
        return;
    // Null when the rights could not be read; names then stay empty and the refused actions do the
    // hiding.
    const std::shared_ptr<const TAccessManager> access = SessionAccessManager();
    Bracket bracket(ABarManager);
    const QList<QList<TBarItem *>> cats = ItemsParCategorie(ABarManager);
    for (int c = 0; c < cats.size(); ++c) {
        if (cats[c].isEmpty())
            continue;
        QStringList names;
        if (access) {
            // Tree codes start at 1 here: ribbon category 0 looks up code 1, category 2 code 3.
            // Code 0, which marks an unlinked entry, is therefore never asked for.
            const int i = access->GetEditAcessIndex(TCT_MAIN, c + 1);
            if (i >= 0)
                names = access->getAccList(TCT_MAIN, i, TSTRL_LIST);
        }
        AppliquerAccesBoutons(cats[c], names.isEmpty() ? nullptr : &names);
    }
}

void AppliquerAccesBarManager(TCompoType ACompoTyp, TBarManager *ABarManager, const TGUID &ACatId,
                              TTypeStringList ATypeList) {
    if (!ABarManager || ACompoTyp == TCT_MAIN || !PassesActives())
        return;
    QStringList names;
    // One list of names serves the whole window, so it is fetched once and applied to each bar
    // category, unlike the main ribbon where each category has its own entry.
    if (const std::shared_ptr<const TAccessManager> access = SessionAccessManager())
        names = access->BoutonsMasques(ACompoTyp, ACatId, ATypeList);
    Bracket bracket(ABarManager);
    for (const QList<TBarItem *> &items : ItemsParCategorie(ABarManager))
        if (!items.isEmpty())
            AppliquerAccesBoutons(items, names.isEmpty() ? nullptr : &names);
}
