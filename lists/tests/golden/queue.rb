# A queue with a limit.
class BoundedQueue
  def initialize(limit)
    @limit = limit
    @items = []
  end

  def push(item)
    raise "full" if @items.size >= @limit
    @items.push(item)
  end

  def pop
    @items.shift
  end
end

q = BoundedQueue.new(2)
q.push(1)
puts q.pop
