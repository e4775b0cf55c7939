// An empty program: the link checks link one folder's library whole onto it, with the libraries
// below that folder, so that any symbol the folder needs from a layer above fails the link.
int main() {
    return 0;
}
