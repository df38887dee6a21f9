#pragma once
// vq_array<T>: the growable array of the report side. Indices count from a first
// index fixed at construction (0 or 1); index -1 means the end; the block grows in
// whole multiples of the grow step and never shrinks except when emptied; inserting
// or setting beyond the end fills the gap with default (zero-filled, then default-
// constructed) elements; both inserts answer the last index of the array.
//
// The named array classes of the library are instances of this template, declared
// with REPORTKIT_DECLARE_ARRAY in a header and defined with REPORTKIT_DEFINE_ARRAY in
// one source file of the library, so that their code lives in reportkit.

#include "report/values/reportkit_api.h"

#include <cstring>
#include <new>
#include <utility>

template <class T> class REPORTKIT_API vq_array {
public:
    typedef T element_type;

    vq_array(int growStep, int firstIndex, int initialCount);
    // Copies are independent arrays with the same grow step, first index and elements.
    vq_array(const vq_array& other);
    // Assignment is Copy: the first index and the grow step of this array stay.
    vq_array& operator=(const vq_array& other);
    ~vq_array();

    int GetElementsNo() const;
    int GetFirstIndex() const;
    int GetLastIndex() const;
    T* GetMemory();
    const T* GetMemory() const;

    // Element access by index (first index to last index). An index outside the
    // array reaches a scratch default element, never memory outside the block.
    T& Element(int index);
    T& operator[](int index);
    T Get(int index) const;
    T operator[](int index) const;

    void SetElementsNo(int n);
    void DeleteAll();
    void Set(const T& element, int index);
    int Insert(const T& element, int index);
    int Insert(const vq_array& source, int index);
    void Copy(const vq_array& source);
    void CopyElements(const vq_array& source);
    void Delete(int index, int n);

private:
    bool holds(int index) const;
    long long placeOf(int index) const { return static_cast<long long>(index) - m_nFirstIndex; }
    static void makeElement(T* place);
    // Moves the element at src into the place dst as a whole object (the element
    // at dst is destroyed first): elements with assignment rules of their own, such
    // as fixed-type variants, must move unchanged.
    static void relocate(T* dst, T* src);
    // Makes the new place dst anew as a copy of src.
    static void placeCopy(T* dst, const T& src);
    static T& scratch();

    T* m_pMemory = nullptr;
    int m_nCount = 0;
    int m_nGrowStep = 8;
    int m_nCapacity = 0;
    int m_nFirstIndex = 0;
};

// ---------------------------------------------------------------------------------

template <class T>
vq_array<T>::vq_array(int growStep, int firstIndex, int initialCount) : m_nGrowStep(growStep < 1 ? 1 : growStep)
{
    SetElementsNo(initialCount);
    m_nFirstIndex = firstIndex;
}

template <class T>
vq_array<T>::vq_array(const vq_array& other) : m_nGrowStep(other.m_nGrowStep), m_nFirstIndex(other.m_nFirstIndex)
{
    Copy(other);
}

template <class T> vq_array<T>& vq_array<T>::operator=(const vq_array& other)
{
    Copy(other);
    return *this;
}

template <class T> vq_array<T>::~vq_array() { DeleteAll(); }

template <class T> int vq_array<T>::GetElementsNo() const { return m_nCount; }

template <class T> int vq_array<T>::GetFirstIndex() const { return m_nFirstIndex; }

template <class T> int vq_array<T>::GetLastIndex() const { return m_nFirstIndex + m_nCount - 1; }

template <class T> T* vq_array<T>::GetMemory() { return m_pMemory; }

template <class T> const T* vq_array<T>::GetMemory() const { return m_pMemory; }

template <class T> bool vq_array<T>::holds(int index) const
{
    const long long place = placeOf(index);
    return place >= 0 && place < m_nCount;
}

template <class T> T& vq_array<T>::scratch()
{
    static T element;
    element = T();
    return element;
}

template <class T> void vq_array<T>::makeElement(T* place)
{
    std::memset(static_cast<void*>(place), 0, sizeof(T));
    ::new (static_cast<void*>(place)) T();
}

template <class T> void vq_array<T>::relocate(T* dst, T* src)
{
    dst->~T();
    ::new (static_cast<void*>(dst)) T(std::move(*src));
}

template <class T> void vq_array<T>::placeCopy(T* dst, const T& src)
{
    dst->~T();
    std::memset(static_cast<void*>(dst), 0, sizeof(T));
    ::new (static_cast<void*>(dst)) T(src);
}

template <class T> T& vq_array<T>::Element(int index)
{
    if (!holds(index)) return scratch();
    return m_pMemory[placeOf(index)];
}

template <class T> T& vq_array<T>::operator[](int index) { return Element(index); }

template <class T> T vq_array<T>::Get(int index) const
{
    if (!holds(index)) return T();
    return m_pMemory[placeOf(index)];
}

template <class T> T vq_array<T>::operator[](int index) const { return Get(index); }

template <class T> void vq_array<T>::SetElementsNo(int n)
{
    if (n < 0) return;
    if (n == 0) {
        for (int i = 0; i < m_nCount; ++i) m_pMemory[i].~T();
        ::operator delete(static_cast<void*>(m_pMemory));
        m_pMemory = nullptr;
        m_nCapacity = 0;
        m_nCount = 0;
        return;
    }
    if (!m_pMemory) {
        m_pMemory = static_cast<T*>(::operator new(sizeof(T) * static_cast<std::size_t>(n)));
        m_nCapacity = n;
        m_nCount = 0;
    } else if (n <= m_nCount) {
        for (int i = n; i < m_nCount; ++i) m_pMemory[i].~T();
        m_nCount = n;
        return;
    } else if (n > m_nCapacity) {
        long long capacity = (static_cast<long long>(n) / m_nGrowStep + 1) * m_nGrowStep;
        if (capacity > 2147483647LL) capacity = 2147483647LL;
        T* block = static_cast<T*>(::operator new(sizeof(T) * static_cast<std::size_t>(capacity)));
        for (int i = 0; i < m_nCount; ++i) {
            ::new (static_cast<void*>(block + i)) T(std::move(m_pMemory[i]));
            m_pMemory[i].~T();
        }
        ::operator delete(static_cast<void*>(m_pMemory));
        m_pMemory = block;
        m_nCapacity = static_cast<int>(capacity);
    }
    while (m_nCount < n) {
        makeElement(m_pMemory + m_nCount);
        ++m_nCount;
    }
}

template <class T> void vq_array<T>::DeleteAll() { SetElementsNo(0); }

template <class T> void vq_array<T>::Set(const T& element, int index)
{
    const long long place = placeOf(index);
    if (place < 0 || place >= 2147483647LL) return;
    const T copy(element); // element may live in this array's block
    if (place < m_nCount) {
        m_pMemory[place] = copy;
        return;
    }
    SetElementsNo(static_cast<int>(place + 1));
    placeCopy(m_pMemory + place, copy);
}

template <class T> int vq_array<T>::Insert(const T& element, int index)
{
    const T copy(element);
    if (index < -1) index = -1;
    const long long place = placeOf(index);
    if (index == -1 || place == m_nCount || place < 0) {
        SetElementsNo(m_nCount + 1);
        placeCopy(m_pMemory + m_nCount - 1, copy);
    } else if (place < m_nCount) {
        SetElementsNo(m_nCount + 1);
        for (long long i = m_nCount - 1; i > place; --i) relocate(m_pMemory + i, m_pMemory + i - 1);
        placeCopy(m_pMemory + place, copy);
    } else if (place < 2147483647LL) {
        SetElementsNo(static_cast<int>(place + 1));
        placeCopy(m_pMemory + place, copy);
    }
    return GetLastIndex();
}

template <class T> int vq_array<T>::Insert(const vq_array& source, int index)
{
    if (&source == this) {
        const vq_array copy(source);
        return Insert(copy, index);
    }
    const int m = source.m_nCount;
    // Nothing to insert: the elements stay where they are (a move-up by 0 would move
    // each element onto itself and lose it).
    if (m == 0) return GetLastIndex();
    long long place = placeOf(index);
    if (index == -1 || place < 0) place = m_nCount; // the end
    if (place + m > 2147483647LL) return GetLastIndex();
    if (place < m_nCount) {
        const int old = m_nCount;
        SetElementsNo(old + m);
        for (long long i = old - 1; i >= place; --i) relocate(m_pMemory + i + m, m_pMemory + i);
    } else {
        SetElementsNo(static_cast<int>(place + m));
    }
    for (int k = 0; k < m; ++k) placeCopy(m_pMemory + place + k, source.m_pMemory[k]);
    return GetLastIndex();
}

template <class T> void vq_array<T>::Copy(const vq_array& source) { CopyElements(source); }

template <class T> void vq_array<T>::CopyElements(const vq_array& source)
{
    if (&source == this) return;
    SetElementsNo(source.m_nCount);
    for (int k = 0; k < source.m_nCount; ++k) m_pMemory[k] = source.m_pMemory[k];
}

template <class T> void vq_array<T>::Delete(int index, int n)
{
    const long long place = placeOf(index);
    if (place < 0 || place >= m_nCount) return;
    long long count = n;
    if (place + count > m_nCount) count = m_nCount - place;
    if (count < 1) return;
    for (long long i = place; i + count < m_nCount; ++i) relocate(m_pMemory + i, m_pMemory + i + count);
    for (long long i = m_nCount - count; i < m_nCount; ++i) m_pMemory[i].~T();
    m_nCount -= static_cast<int>(count); // the block and its capacity stay
}

// Declares a named array class of the library: name is vq_array<T> with the class's
// default first index.
#define REPORTKIT_DECLARE_ARRAY(name, T, defaultFirstIndex)                                                            \
    extern template class vq_array<T>;                                                                                 \
    class REPORTKIT_API name : public vq_array<T> {                                                                    \
    public:                                                                                                            \
        explicit name(int growStep = 8, int firstIndex = defaultFirstIndex, int initialCount = 0);                     \
    };

// Defines it (in exactly one source file of the library).
#define REPORTKIT_DEFINE_ARRAY(name, T)                                                                                \
    template class vq_array<T>;                                                                                        \
    name::name(int growStep, int firstIndex, int initialCount) : vq_array<T>(growStep, firstIndex, initialCount) { }
