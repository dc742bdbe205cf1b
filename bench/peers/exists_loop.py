"""The Python user's search: os.path.exists on each directory of the list file argv[1]
followed by the name argv[2], stopping at the first hit; repeated argv[3] times. Prints the
median time per try as the driver does."""
import os.path
import statistics
import sys
import time

directories = [line.rstrip("\n") for line in open(sys.argv[1]) if line.strip()]
name = sys.argv[2]
times = []
for _ in range(int(sys.argv[3])):
    start = time.perf_counter()
    tries = 0
    for directory in directories:
        tries += 1
        if os.path.exists(directory + name):
            break
    times.append(time.perf_counter() - start)
print(f"seconds={statistics.median(times)} per_try={statistics.median(times) / tries}")
