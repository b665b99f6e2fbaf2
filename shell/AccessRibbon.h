#pragma once
// The catalogue of ribbon resources: per kind of window, the bar categories and their buttons
// (name, caption, description, hint, image) that the rights editor offers to hide per category.
// Each catalogue is a BSON document compiled into the program under resources/access/.

#include "data/KvAccessTypes.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

class QObject;
class TBarItem;
class TBarManager;

// One row of the table that names the resource of each kind of window.
struct TResBarManInfo {
    const char *FResName;
    TCompoType FCompoType;
    TTypeStringList FTypeStringList;
    const char *FtabName;
};
// The 13 rows, in table order.
const std::vector<TResBarManInfo> &ResBarManInfos();

// One button of a bar category.
class TBarManResBarButon {
public:
    QString FName;
    QString Fcaption;
    QString Fdescription;
    QString Fhint;
    int Fimageindex = -1;
    QObject *Fcheckbox = nullptr; // the rights editor's check box for this button; not owned
};

// The buttons of one bar category, in resource order.
class TBarManCategorie {
public:
    int Count() const { return int(FBarButons.size()); }
    TBarManResBarButon *Item(int index) const { return FBarButons.at(size_t(index)).get(); }

    std::vector<std::unique_ptr<TBarManResBarButon>> FBarButons;
};

// The ribbon catalogue of one kind of window and one list kind.
class TBarManRessources {
public:
    // Loads the resource of the first table row with that kind and list kind; none: an empty
    // catalogue. Atypex is not used.
    TBarManRessources(TCompoType ACompType, TTypeStringList ATypeList, int Atypex = 0);
    ~TBarManRessources();
    TBarManRessources(const TBarManRessources &) = delete;
    TBarManRessources &operator=(const TBarManRessources &) = delete;

    // Loads a resource by name (matched without case); an unknown name loads nothing.
    void LoadResource(const QString &AResName);
    // Reads one catalogue document; raises on a button member that is not a button field.
    void LoadBson(const QByteArray &ABson);

    void clearCheckBox();
    QString GetCategorie(int ACattIndex) const;
    QString Categorie(int ACattIndex) const { return GetCategorie(ACattIndex); }
    // The button names of one category.
    QStringList GetItems(int AIndex) const;
    QStringList Items(int AIndex) const { return GetItems(AIndex); }
    int CatsCount() const { return int(FCategories.size()); }
    TBarManCategorie *GetBarManCategorie(int ACatIndex) const;
    TBarManCategorie *BarManCategorie(int ACatIndex) const { return GetBarManCategorie(ACatIndex); }
    int GetdxBarButtonCount(int ACatIndex) const;
    int dxbarButtonCount(int ACatIndex) const { return GetdxBarButtonCount(ACatIndex); }
    const QString &TabName() const { return FTabulName; }

private:
    std::vector<std::unique_ptr<TBarManCategorie>> FBarManCategories;
    QStringList FCategories;
    QString FTabulName;
};

// The bytes of a ribbon resource by name (without case), empty when there is none.
QByteArray AccessResourceBytes(const QString &AResName);

// The rights passes over bar buttons. Each pass sets every button it reaches either shown or
// hidden, so it also shows again what an earlier pass hid. An item is hidden when the given
// names hold its name (without case) or its action is refused to the group; items without
// action are shown.
void AppliquerAccesBoutons(const QList<TBarItem *> &AItems, const QStringList *ANames);
// The main window's pass: per ribbon category, by the action rights (and the hidden names of an
// older main-window entry). Nothing when no group's rights are in force.
void AppliquerAccesRuban(TBarManager *ABarManager);
// The pass of one window for one category: hides the buttons of the category entry's list of
// that kind in every bar category. Nothing for TCT_MAIN or when no group's rights are in force.
void AppliquerAccesBarManager(TCompoType ACompoTyp, TBarManager *ABarManager, const TGUID &ACatId,
                              TTypeStringList ATypeList);
