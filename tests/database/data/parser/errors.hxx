// One failing statement a line; the bad character at the end stops the file.
}
@endif
nokind x
{
node /nowhere.child
"anon" extra
</nowhere>
</nowhere> copy
#import "other.hxx"
int 5
set missing = 1
set /nowhere.x = 1
int ok = 1 ! never_read = 2
int after = 3
