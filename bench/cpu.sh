# Shared steps of the benchmark scripts that time a running program.

# bench_on_cpu SCHEDSTAT...: the time the scheduler counted on a processor for those tasks (the
# first field of each schedstat), in nanoseconds, summed in the shell's 64-bit arithmetic: exact
# for centuries of CPU, where utime and stime count whole ticks of 10 ms. A task that ended
# meanwhile counts no more.
bench_on_cpu() {
  local file ns rest sum=0
  for file in "$@"; do
    { read -r ns rest <"$file"; } 2>/dev/null && sum=$((sum + ns))
  done
  echo "$sum"
}

# bench_tasks PID: the schedstat files of every thread of the process.
bench_tasks() { echo /proc/"$1"/task/*/schedstat; }

# bench_peak_kb PID: the process's peak resident memory (VmHWM) in kB.
bench_peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
