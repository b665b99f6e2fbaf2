#pragma once
// Domain enumerations shared by the framework, the document engine and the article lists.

#include <cstdint>
#include <initializer_list>

// The kind of change made to a document's header that its lines must follow (the article
// document editor's update step takes one). The ordinals are stable: 0 to 11.
enum TChangeVertical : uint8_t {
    MCV_NONE,
    MCV_DATEFACT,
    MCV_SUIVCOMMANDE,
    MCV_TARIF,
    MCV_CATREMISE,
    MCV_DEPOT,
    MCV_MAGASIN,
    MCV_CATSTOCK,
    MCV_CODECLI,
    MCV_MODEREGLEMENT,
    MCV_TOUT,
    MVC_LOT
};

// Whether a kind (of document, third party, article…) is one of those listed.
inline bool KindIn(int AKind, std::initializer_list<int> AKinds) {
    for (int k : AKinds)
        if (k == AKind)
            return true;
    return false;
}
