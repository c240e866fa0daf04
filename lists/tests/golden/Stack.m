#import <Foundation/Foundation.h>

@interface Stack : NSObject
- (void)push:(id)object;
- (id)pop;
@end

@implementation Stack {
    NSMutableArray *items;
}

- (instancetype)init {
    self = [super init];
    if (self) {
        items = [NSMutableArray array];
    }
    return self;
}

- (void)push:(id)object {
    [items addObject:object];
}

- (id)pop {
    id last = [items lastObject];
    [items removeLastObject];
    return last;
}

@end

int main(void) {
    return 0;
}
