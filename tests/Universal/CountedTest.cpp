#include <gtest/gtest.h>

#include <utility>

#include "Counted.h"

namespace {

// Records its own destruction, so a test sees exactly when the last handle lets go.
class Tracked : public CountedObject {
public:
    explicit Tracked(int& destroyed) : mDestroyed(destroyed) {}

private:
    friend struct CountTraits<Tracked>;
    ~Tracked() { ++mDestroyed; }

    int& mDestroyed;
};

static_assert(sizeof(Counted<Tracked>) == sizeof(Tracked*));

TEST(CountedTest, TheLastOfCopiesMovesAndSharedHandlesDeletesTheObjectOnce)
{
    int destroyed = 0;
    Counted<Tracked> first(new Tracked(destroyed));  // adopts the reference it is born with
    EXPECT_EQ(first->ReferenceCount(), 1);

    Counted<Tracked> copy = first;
    Counted<Tracked> shared = Counted<Tracked>::Share(first.Get());
    EXPECT_EQ(first->ReferenceCount(), 3);
    EXPECT_TRUE(copy == first && shared == first);

    Counted<Tracked> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(first->ReferenceCount(), 3);

    moved = moved;  // assigning a handle its own object keeps the reference
    EXPECT_EQ(first->ReferenceCount(), 3);

    first.Reset();
    first.Reset();  // a null handle lets go of nothing
    EXPECT_EQ(first, nullptr);
    moved = nullptr;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(shared->ReferenceCount(), 1);
    shared = Counted<Tracked>(new Tracked(destroyed));  // replacing the last handle deletes the old
    EXPECT_EQ(destroyed, 1);

    // Take hands the reference over; adopting it again makes the object owned once more.
    Counted<Tracked> again(shared.Take());
    EXPECT_FALSE(shared);
    EXPECT_EQ(again->ReferenceCount(), 1);
    again.Reset();
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
