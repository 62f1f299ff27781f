#pragma once
// Chained hash table from keys to values with a list of all entries in insertion order
// and one cursor over that list. The bucket heads are a fixed array inside the
// table (the library uses 8317, a prime), so a table is large but look-ups take
// constant time. No locks; one thread at a time.
//
// GetIndex maps a key to its bucket and must answer below hashsize.
// Results: 0, ERR_RTP_OUTOFMEM, or the hash table codes of RTPErrors.h.

#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPMemoryObject.h"

namespace qvrtp {

template <class Key, class Element, unsigned int (*GetIndex)(const Key&), unsigned int hashsize>
class RTPKeyHashTable : public RTPMemoryObject {
public:
    explicit RTPKeyHashTable(RTPMemoryManager* mgr = nullptr, int memtype = RTPMEM_TYPE_CLASS_HASHELEMENT)
        : RTPMemoryObject(mgr), memtype_(memtype) {
        for (unsigned int i = 0; i < hashsize; i++)
            table_[i] = nullptr;
    }
    ~RTPKeyHashTable() override { Clear(); }

    RTPKeyHashTable(const RTPKeyHashTable&) = delete;
    RTPKeyHashTable& operator=(const RTPKeyHashTable&) = delete;

    void GotoFirstElement() { curitem_ = firsthashelem_; }
    void GotoLastElement() { curitem_ = lasthashelem_; }
    bool HasCurrentElement() const { return curitem_ != nullptr; }
    // Precondition: HasCurrentElement().
    Key& GetCurrentKey() { return curitem_->key; }
    const Key& GetCurrentKey() const { return curitem_->key; }
    Element& GetCurrentElement() { return curitem_->element; }
    const Element& GetCurrentElement() const { return curitem_->element; }
    void GotoNextElement() {
        if (curitem_)
            curitem_ = curitem_->listnext;
    }
    void GotoPreviousElement() {
        if (curitem_)
            curitem_ = curitem_->listprev;
    }

    // Puts the cursor on the entry with this key; -10 when there is none
    // (the cursor is then left where it was).
    int GotoElement(const Key& elem) {
        unsigned int index = GetIndex(elem);
        if (index >= hashsize)
            return ERR_RTP_KEYHASHTABLE_FUNCTIONRETURNEDINVALIDHASHINDEX;
        for (HashElement* e = table_[index]; e; e = e->hashnext) {
            if (e->key == elem) {
                curitem_ = e;
                return 0;
            }
        }
        return ERR_RTP_KEYHASHTABLE_KEYNOTFOUND;
    }

    bool HasElement(const Key& elem) const {
        unsigned int index = GetIndex(elem);
        if (index >= hashsize)
            return false;
        for (const HashElement* e = table_[index]; e; e = e->hashnext) {
            if (e->key == elem)
                return true;
        }
        return false;
    }

    // New entries go to the head of their bucket and the end of the list.
    int AddElement(const Key& elem, const Element& value) {
        unsigned int index = GetIndex(elem);
        if (index >= hashsize)
            return ERR_RTP_KEYHASHTABLE_FUNCTIONRETURNEDINVALIDHASHINDEX;
        for (HashElement* e = table_[index]; e; e = e->hashnext) {
            if (e->key == elem)
                return ERR_RTP_KEYHASHTABLE_KEYALREADYEXISTS;
        }
        HashElement* n = RTPNew<HashElement>(GetMemoryManager(), memtype_, elem, value, index);
        if (!n)
            return ERR_RTP_OUTOFMEM;
        n->hashnext = table_[index];
        if (table_[index])
            table_[index]->hashprev = n;
        table_[index] = n;
        n->listprev = lasthashelem_;
        if (lasthashelem_)
            lasthashelem_->listnext = n;
        else
            firsthashelem_ = n;
        lasthashelem_ = n;
        return 0;
    }

    // Deletes the entry with this key; the cursor ends on its successor.
    // What the value points to is not freed.
    int DeleteElement(const Key& elem) {
        int status = GotoElement(elem);
        if (status < 0)
            return status;
        return DeleteCurrentElement();
    }

    // Deletes the entry under the cursor and moves the cursor to its
    // successor in insertion order.
    int DeleteCurrentElement() {
        if (!curitem_)
            return ERR_RTP_KEYHASHTABLE_NOCURRENTELEMENT;
        HashElement* e = curitem_;
        if (e->hashprev)
            e->hashprev->hashnext = e->hashnext;
        else
            table_[e->hashindex] = e->hashnext;
        if (e->hashnext)
            e->hashnext->hashprev = e->hashprev;
        if (e->listprev)
            e->listprev->listnext = e->listnext;
        else
            firsthashelem_ = e->listnext;
        if (e->listnext)
            e->listnext->listprev = e->listprev;
        else
            lasthashelem_ = e->listprev;
        curitem_ = e->listnext;
        RTPDelete(e, GetMemoryManager());
        return 0;
    }

    // Frees every entry; objects the values point to are not freed.
    void Clear() {
        HashElement* e = firsthashelem_;
        while (e) {
            HashElement* next = e->listnext;
            RTPDelete(e, GetMemoryManager());
            e = next;
        }
        for (unsigned int i = 0; i < hashsize; i++)
            table_[i] = nullptr;
        firsthashelem_ = nullptr;
        lasthashelem_ = nullptr;
        curitem_ = nullptr;
    }

private:
    struct HashElement {
        HashElement(const Key& k, const Element& e, unsigned int index) : key(k), element(e), hashindex(index) {}
        Key key;
        Element element;
        unsigned int hashindex;
        HashElement* hashprev = nullptr;
        HashElement* hashnext = nullptr;
        HashElement* listprev = nullptr;
        HashElement* listnext = nullptr;
    };

    int memtype_;
    HashElement* table_[hashsize];
    HashElement* firsthashelem_ = nullptr;
    HashElement* lasthashelem_ = nullptr;
    HashElement* curitem_ = nullptr;
};

} // namespace qvrtp
