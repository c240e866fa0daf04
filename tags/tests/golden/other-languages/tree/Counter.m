#import <Foundation/Foundation.h>

@interface Counter : NSObject
- (void)increment;
@end

@implementation Counter
- (void)increment {
    count++;
}

- (int)add:(int)a to:(int)b
{
    return a + b;
}

+ (Counter *)shared {
    return nil;
}
@end

int plain_c(void) { return 0; }
