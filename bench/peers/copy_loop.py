"""The Python user's copies: shutil.copyfile for each "SOURCE TARGET" line of argv[1], in one
process. Prints the time of the copies as the driver does."""
import shutil
import sys
import time

pairs = [line.split() for line in open(sys.argv[1]) if line.strip()]
start = time.perf_counter()
for source, target in pairs:
    shutil.copyfile(source, target)
print(f"seconds={time.perf_counter() - start}")
